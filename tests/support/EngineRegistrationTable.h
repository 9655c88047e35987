#pragma once

// What the engine registers for scripts before the program's entry, as the
// engine's own lists of them stand: every class under its parent, and every
// global script function. The engine's and the game's registration tests share it.

#include "support/RegistrationTable.h"

namespace enginetables {

// Hooks of other areas' classes are theirs to test ("elsewhere").
inline constexpr bool elsewhere = true;

inline const RegisteredClassRow kEngineClasses[] = {
    {"Object", "NULL", {}, {}, elsewhere},
    {"Actor", "Object", {}, {}, elsewhere},
    {"ActorGroup", "Object", {}, {}},
    {"Button", "Actor", {}, {}, elsewhere},
    {"RadioButton", "Button", {}, {}, elsewhere},
    {"RadioButtonGroup", "ActorGroup", {}, {}},
    {"RadioButtonGrid", "Grid", {}, {}, elsewhere},
    {"Script", "Object", {}, {"Delay"}},
    {"Application", "Object", {}, {}, elsewhere},
    {"Label", "Actor", {}, {}, elsewhere},
    {"AmbientLoop", "Actor", {}, {}, elsewhere},
    {"SpeechBubble", "Actor", {}, {}, elsewhere},
    {"NoteBubble", "Actor", {}, {}, elsewhere},
    {"ScoreFlashBehavior", "Actor", {}, {}, elsewhere},
    {"LinearFader", "Actor", {}, {}, elsewhere},
    {"Border", "Actor", {}, {}},
    {"Player", "Object", {}, {}},
    {"Screen", "Actor", {}, {}},
    {"TopRecordsView", "Actor", {}, {}, elsewhere},
    {"NoteManager", "Actor", {}, {}, elsewhere},
    {"CardView", "Actor", {}, {}},
    {"Font", "Object", {}, {}, elsewhere},
    {"Dialog", "Actor", {}, {}, elsewhere},
    {"TextBox", "Actor", {}, {}, elsewhere},
    {"Grid", "Actor", {}, {}, elsewhere},
    {"Particle", "Actor", {}, {}, elsewhere},
    {"ParticleTemplate", "Object", {}, {}, elsewhere},
    {"ParticleEmitter", "Actor", {}, {}, elsewhere},
    {"IdenticalParticleEmitter", "ParticleEmitter", {}, {}, elsewhere},
    {"BufferedIdenticalParticleEmitter", "IdenticalParticleEmitter", {}, {}, elsewhere},
    {"ScoreCounter", "Actor", {}, {}, elsewhere},
    {"LayoutManager", "Object", {}, {}},
    {"GridLayout", "LayoutManager", {}, {}, elsewhere},
    {"Scrollbar", "Actor", {}, {}, elsewhere},
    {"ViewableTransition", "Actor", {}, {}},
    {"FadeTransition", "ViewableTransition", {}, {}, elsewhere},
    {"Logic", "Object", {}, {}},
};

inline const char* const kEngineScriptFunctions[] = {
    "GetGlobalCenterPoint", "NameOfEvent", "TypeOfEvent", "CreateObject", "StackDump", "logprint",
    "getPropertiesFromClassAndResourceNames", "PrintClassTree", "AppQuit", "AppPostEvent", "ShowFPS",
    "CapFramerate", "WriteConfig", "EnableUnicode", "ShowMemUsage", "LogResourceUsage", "CreateLinearFader",
    "CreateDirectory", "IsDirectory", "chdir", "PrintActorInfo", "VelkGetOpenFileName", "SetCurrentPlayerFromGuid",
    "SetCurrentPlayerFromIndex", "LoadGameData", "Do_Serialize", "SerializeToString", "Load", "SwitchToScreen",
    "RefreshRecordsFromPlayers", "AddScoreRecords", "AddWordRecords", "PlaySound", "IsPlaying", "PlayMidi",
    "LoopMidi", "StopMidi", "LoadData", "SaveData", "RebuildRatingsList",
};

// Natives the engine registers beside that list: the named colours' loader,
// which the colours register along with their table, and the seams of three
// mended faults that the engine's own scripts call.
inline const char* const kEngineScriptFunctionsBeside[] = {
    "Colors",            // the named colours' loader
    "Do_LoadFile",       // a player's card read as data in a sandbox, never run as a program
    "CommitOutputFile",  // a saved file synced and renamed over the old one, never left half written
    "PlainLabelText",    // a player's text shown in a label with its pipes doubled, never run
};

} // namespace enginetables
