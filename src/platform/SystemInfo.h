// What the platform knows of the device: its model name and its graphics (memory and shader level),
// where it can tell.
#pragma once

#include <string>
#include <utility>

namespace engine {

class SystemInfo {
  public:
    // Graphics memory in megabytes; -1 when the platform cannot tell.
    static int graphicsMemorySize() { return graphicsMemory_; }
    // Shader capability as a two-digit level (50 for shader model 5.0, 0 for none); -1 when unknown.
    static int graphicsShaderLevel() { return shaderLevel_; }
    // Set by the back end once it knows the renderer (tests pick values); reset() is "unknown".
    static void setGraphics(int memoryMB, int shaderLevel) {
        graphicsMemory_ = memoryMB;
        shaderLevel_ = shaderLevel;
    }
    static void reset() {
        setGraphics(-1, -1);
        deviceModel_.clear();
    }

    // The device's model name as the platform reports it ("iPhone14,2", "Mac OS X", "Linux"); empty
    // where it reports none (headless runs).
    static const std::string& deviceModel() { return deviceModel_; }
    static void setDeviceModel(std::string model) { deviceModel_ = std::move(model); }

  private:
    static inline int graphicsMemory_ = -1;
    static inline int shaderLevel_ = -1;
    static inline std::string deviceModel_;
};

}  // namespace engine
