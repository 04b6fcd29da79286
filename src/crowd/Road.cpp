/*
 * Swaps a road piece's surface and kerb materials for the set the remote road type names, taken
 * from the scene's EnvironmentManager. Missing options, an empty road type or no manager ends the
 * change early, and the piece keeps its look.
 */
#include "crowd/Road.h"

#include "config/RemoteConfigData.h"
#include "crowd/EnvironmentManager.h"

// Looks for a manager before calling I(), so a scene without one gives null.
EnvironmentManager* EnvironmentManager::Find() {
    if (HasInstance() || engine::FindFirstObjectOfType<EnvironmentManager>()) return &I();
    return nullptr;
}

void Road::SetMaterialFromRemote() {
    const auto& options = RemoteConfigData::I().environmentOptions;
    if (!options || options->roadType.empty()) return;
    const EnvironmentManager* env = EnvironmentManager::Find();
    if (!env || !env->coloredRoadMat) return;
    if (options->roadType == "Colored")
        MaterialSetter(env->coloredRoadMat, env->coloredSideMat, env->coloredTurnRoadMat, isTurnRoad);
    else if (options->roadType == "Light")
        MaterialSetter(env->lightRoadMat, env->lightSideMat, env->lightTurnRoadMat, isTurnRoad);
}

void Road::MaterialSetter(std::shared_ptr<engine::Material> roadMat, std::shared_ptr<engine::Material> sideMat,
                          std::shared_ptr<engine::Material> roadTurnMat, bool isTurn) {
    if (roadRenderer) roadRenderer->SetMaterial(isTurn ? std::move(roadTurnMat) : std::move(roadMat));
    // Copied, not moved, because the second kerb still needs the pointer.
    if (side1Renderer) side1Renderer->SetMaterial(sideMat);
    if (side2Renderer) side2Renderer->SetMaterial(std::move(sideMat));
}
