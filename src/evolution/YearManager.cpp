#include "evolution/YearManager.h"

#include "evolution/BodyManager.h"

void YearManager::SetAnims() { BodyManager::I().SetAnims(); }
