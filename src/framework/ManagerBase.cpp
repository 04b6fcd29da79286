/*
 * Keeps GameControl out of the ManagerBase template header, which GameControl.h therefore need not
 * be included in.
 */
#include "framework/ManagerBase.h"

#include "framework/GameControl.h"

namespace framework_detail {
void BeforeStartOnSceneLoad() { GameControl::I().BeforeStart(); }
}  // namespace framework_detail
