/*
 * Registers the class with its factory; both setters ignore their arguments.
 */
#include "game/shell/GameRecordRow.h"

VELK_REGISTER_CLASS(GameRecordRow, "Actor", nullptr, InstantiateObjectOfClass<GameRecordRow>);

void GameRecordRow::SetIndex(int) {}

void GameRecordRow::SetRecord(const GameRecord&) {}
