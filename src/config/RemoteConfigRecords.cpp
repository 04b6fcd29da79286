/*
 * Scans the level switches in list order, stopping at the first match.
 */
#include "config/RemoteConfigRecords.h"

bool LevelConfigRemoteData::CheckIsLevelEnabled(int index) const {
    for (const LevelConfig& entry : levelConfigs)
        if (entry.index == index) return entry.isEnabled;
    return true;
}
