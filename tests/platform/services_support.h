// A small backend for the kernel-service tests: it records the message boxes it is asked to
// show and answers them from a script, and reports a chosen module path.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "tests/support/scratch_dir.h"

namespace services_test {

struct ShownBox {
  std::string text, caption;
  platform::MessageIcon icon = platform::MessageIcon::None;
  std::vector<int> buttons;
};

class ServicesBackend : public platform::Backend {
 public:
  // Answers of the message boxes, one per box; when none is left a box answers IDCANCEL.
  std::vector<int> answers;
  // Called as each box is shown, before it answers (to change the world in between).
  std::function<void(const ShownBox&)> onBox;
  std::vector<ShownBox> boxes;
  std::string modulePath;
  std::vector<std::string> helpShown;  // the paths Help was asked to show

  bool WaitForInput() override { return false; }
  platform::Surface* CreateSurface(HWND) override { return nullptr; }
  TEXTMETRIC FontMetrics(platform::FontKind) override { return TEXTMETRIC{}; }
  void Notify(HWND, platform::Change) override {}
  int MessageBox(HWND owner, const platform::MessageBoxRequest& box) override;
  bool OpenFileDialog(HWND, const platform::OpenFileRequest&, platform::OpenFileAnswer*) override {
    return false;
  }
  platform::PrinterDevice* PrintDialog(bool) override { return nullptr; }
  platform::PrinterDevice* OpenPrinter(const std::string&) override { return nullptr; }
  void SetClipboardText(const uint8_t*, size_t) override {}
  void Help(HWND, const std::string& path, UINT) override { helpShown.push_back(path); }
  std::string ModulePath() override { return modulePath; }
  int SystemMetric(int) override { return 0; }
  void DialogOpened(HWND, const std::string&) override {}
  void DialogClosed(HWND, const std::string&, int) override {}
};

// Installs a ServicesBackend for the life of the object, and puts back what was there.
class InstalledBackend {
 public:
  InstalledBackend();
  ~InstalledBackend();
  InstalledBackend(const InstalledBackend&) = delete;
  InstalledBackend& operator=(const InstalledBackend&) = delete;
  ServicesBackend backend;

 private:
  platform::Backend* previous_;
  const ResourceSet* previousResources_;
};

using ScratchDir = qvtest::ScratchDir;

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);

}  // namespace services_test
