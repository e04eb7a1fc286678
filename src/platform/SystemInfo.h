// What the platform knows of the device's graphics: its memory and shader level, where it can tell.
#pragma once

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
    static void reset() { setGraphics(-1, -1); }

  private:
    static inline int graphicsMemory_ = -1;
    static inline int shaderLevel_ = -1;
};

}  // namespace engine
