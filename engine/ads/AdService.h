// The advertising subsystem: owns the engine's provider, the local one unless another is set.
#pragma once

#include <memory>

#include "engine/ads/AdProvider.h"
#include "engine/core/Subsystem.h"

namespace engine {

class AdService : public Subsystem {
public:
    explicit AdService(Engine& engine);
    ~AdService() override;

    // The service of the engine made last, or null when there is none.
    static AdService* Current();

    AdProvider& provider() { return *m_provider; }
    // A real SDK, or a provider set up for a test.
    void SetProvider(std::unique_ptr<AdProvider> provider) { m_provider = std::move(provider); }

private:
    std::unique_ptr<AdProvider> m_provider;
};

}  // namespace engine
