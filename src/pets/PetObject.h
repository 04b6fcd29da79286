#pragma once
// The shop's description of a pet (data asset).
#include <string_view>

#include "evolution/ItemSOBase.h"
#include "pets/PetType.h"

class PetObject : public ItemSOBase {
  public:
    PetType petType = PetType::Normal;

    std::string_view TypeName() const override { return "PetObject"; }
};
