/*
 * Keeps a renderer's material slots and decides when a shared material is copied for that renderer
 * alone. Two parallel lists hold the state: the material in each slot and a flag saying whether it
 * is this renderer's own, so both must change together. The setters clear the flag, and the next
 * GetMaterial call on that slot makes a fresh copy.
 */
#include "platform/Render.h"

#include "platform/Debug.h"
#include "platform/DrawnLists.h"

namespace engine {

std::shared_ptr<Material> Material::Create(std::string materialName, Color c) {
    return std::make_shared<Material>(std::move(materialName), c);
}

std::shared_ptr<Material> Material::Clone() const {
    auto copy = std::make_shared<Material>(*this);
    copy->name = name + " (Instance)";
    return copy;
}

void Renderer::OnEnable() { gameObject().engine().GetSystem<DrawnLists>().renderers.Add(*this); }
void Renderer::OnDisable() { decltype(DrawnLists::renderers)::Remove(*this); }

std::shared_ptr<Material> Renderer::sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        owned_.push_back(false);
    } else {
        materials_[0] = std::move(m);
        owned_[0] = false;
    }
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> list) {
    materials_ = std::move(list);
    owned_.assign(materials_.size(), false);
}

std::shared_ptr<Material> Renderer::GetMaterial(int index) {
    // Only slot 0 is made on demand. Its default material is new, so it is marked owned and not
    // cloned below.
    if (index == 0 && materials_.empty()) {
        materials_.push_back(Material::Create("Default-Material"));
        owned_.push_back(true);
    }
    if (index < 0 || index >= materialCount()) {
        Debug::LogError(fmt::format("Renderer on '{}' has no material {} (it has {})", name(), index, materialCount()));
        return nullptr;
    }
    const auto i = static_cast<std::size_t>(index);
    if (!owned_[i]) {
        // A slot may hold null, which gets a default material instead of a clone.
        materials_[i] = materials_[i] ? materials_[i]->Clone() : Material::Create("Default-Material");
        owned_[i] = true;
    }
    return materials_[i];
}

}  // namespace engine
