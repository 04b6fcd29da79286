#pragma once
// Marks a barrel on the road; its behaviour is the barrel kind of Obstacle.
#include "platform/GameObject.h"

class BarrelObstacle : public engine::Component {};
