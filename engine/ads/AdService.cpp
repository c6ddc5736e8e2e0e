// One provider per engine, so each run (and each test) starts with nothing cached.
#include "engine/ads/AdService.h"

#include "engine/ads/LocalAdProvider.h"
#include "engine/core/Engine.h"

namespace engine {

namespace {
AdService* s_current = nullptr;
}  // namespace

TIPTOE_SUBSYSTEM(AdService, order::kAds);

AdService::AdService(Engine&)
    : m_provider(std::make_unique<LocalAdProvider>(LocalAdProvider::Settings::FromEnvironment())) {
    s_current = this;
}

AdService::~AdService() {
    if (s_current == this) s_current = nullptr;
}

AdService* AdService::Current() { return s_current; }

}  // namespace engine
