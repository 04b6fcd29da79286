#pragma once
// Templates of the level-end formation's enemies and of the pet.
#include "platform/Template.h"

namespace content::hazards {

engine::TemplateRef FormationBasic();
engine::TemplateRef FormationBoss();
engine::TemplateRef FormationRare();
// A pet object carrying a model of each pet type; an uncollected pick-up until activated.
engine::TemplateRef Pet();
// The pet laser's hit effect.
engine::TemplateRef LaserHit();

}  // namespace content::hazards
