/*
 * Gives the executable a constant table holding a version and a factory; each session the factory
 * makes owns one front end and its frame timings, and forwards the window loop's calls to them.
 */
#include "platform/window/Module.h"

#include "platform/window/FrameStats.h"

namespace engine::gl {
namespace {

class Session final : public WindowSession {
  public:
    bool Open(const FrontEndOptions& options) override { return frontEnd_.Open(options); }
    const std::string& error() const override { return frontEnd_.error(); }
    const std::vector<std::string>& warnings() const override { return frontEnd_.warnings(); }
    void Attach(Engine& e) override { frontEnd_.Attach(e); }
    void Detach(Engine& e) override { frontEnd_.Detach(e); }
    bool PumpEvents(Engine& e) override { return frontEnd_.PumpEvents(e); }
    // The gl:: is needed: inside the class, plain RunFrame would find this method, not the free
    // function that also fills stats_.
    void RunFrame(Engine& e, float dt) override { gl::RunFrame(e, frontEnd_, stats_, dt); }
    void DrawFrame(Engine& e) override { frontEnd_.DrawFrame(e); }
    bool Screenshot(const std::string& path, std::string& why) const override {
        return frontEnd_.Screenshot(path, why);
    }
    std::string StatsJson(double wallSeconds) const override { return stats_.Json(wallSeconds); }

  private:
    FrontEnd frontEnd_;
    FrameStats stats_;
};

std::unique_ptr<WindowSession> NewSession() { return std::make_unique<Session>(); }

constexpr WindowModule kModule{kWindowModuleVersion, &NewSession};

}  // namespace
}  // namespace engine::gl

// C linkage keeps the symbol name unmangled, so it matches the string in kWindowModuleEntry;
// renaming one means renaming both.
extern "C" __attribute__((visibility("default"))) const engine::gl::WindowModule* eracrowd_window_module() {
    return &engine::gl::kModule;
}
