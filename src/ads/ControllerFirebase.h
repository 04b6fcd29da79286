#pragma once
// Connects the crash-and-analytics service to the advert mediation service: every advert impression
// that reports its revenue is logged there twice ("ad_impression" and "custom_ad_impression"). One
// lives for the whole run, from the start scene on; a second copy removes itself.
//
// Scene fields: none.
#include "platform/AppStatic.h"
#include "platform/Engine.h"

namespace engine {
struct ImpressionData;
}

class ControllerFirebase : public engine::Component {
  public:
    static inline engine::AppStatic<engine::Ref<ControllerFirebase>> Instance;

    void OnImpressionTrackedEvent(const engine::ImpressionData& impression);

  protected:
    void Awake() override;
};
