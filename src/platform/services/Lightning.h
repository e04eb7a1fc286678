// The lightning-bolt effect, drawn from one world point to another.
#pragma once

#include "platform/Math.h"

namespace engine {

class LightningService {
  public:
    virtual ~LightningService() = default;
    virtual void strike(Vec3 from, Vec3 to) = 0;
};

}  // namespace engine
