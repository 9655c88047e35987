-- The game's hint notes: the icon the game's tips and help tours wear (the
-- screens turn it on for their notes). It sits on the note's top edge by its
-- left corner, its feet over the edge and clear of the first line of text.

Resources.FrogNoteIcon = Resources.Actor:new{
    class = "Actor",
    name = "FrogNoteIcon",
    image = "objFrogNote.png",
    position = { 10, -30 },
    -- Above the note's pieces and text, below its arrow.
    zorder = 50,
}
