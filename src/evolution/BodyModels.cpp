#include "evolution/BodyModels.h"

#include "combat/WeaponSlot.h"
#include "evolution/Skin.h"
#include "platform/Engine.h"
#include "platform/Template.h"

engine::GameObject& BodyModels::Take(engine::GameObject& model, engine::Transform& holder) {
    engine::GameObject* copy = nullptr;
    auto& waiting = spares_[&model];
    while (!copy && !waiting.empty()) {
        copy = waiting.back().get();  // a spare whose holder was destroyed with it is gone
        waiting.pop_back();
    }
    if (copy) {
        copy->transform().SetParent(&holder, false);
    } else {
        copy = &engine::Instantiate(model, &holder);
        copy->name = model.name;
        copy->SetActive(false);
        // The skin stands for the character the prepared set knows.
        if (const Skin* from = model.GetComponent<Skin>())
            if (Skin* to = copy->GetComponent<Skin>()) to->character = from->character;
    }
    // Placed on its body as the model sits in the set (a Bump cut short left a spare's scale off).
    engine::Transform& t = copy->transform();
    t.localPosition = model.transform().localPosition;
    t.localRotation = model.transform().localRotation;
    t.localScale = model.transform().localScale;
    return *copy;
}

void BodyModels::Give(const engine::GameObject& model, engine::GameObject& copy) {
    copy.SetActive(false);
    copy.transform().SetParent(&transform(), false);
    spares_[&model].emplace_back(&copy);
}

std::size_t BodyModels::Spares(const engine::GameObject& model) const {
    const auto found = spares_.find(&model);
    if (found == spares_.end()) return 0;
    std::size_t live = 0;
    for (const auto& c : found->second) live += static_cast<bool>(c);
    return live;
}
