// CleaningProfile::ExecuteProfile: runs a profile's passes over one area reader.
//
// Per pass: the filters of the pass are made from their class ids; the first reads from the
// area reader, every later one from a chain reader presenting the filter before it. Each takes
// its stored values (SetParameter, not interactive); the pass's mode word (the union of its
// filters' words) goes to the area reader; the readers are prepared and the filters attached;
// then every point is pulled through the last filter and written back by the area reader.
// A failed SetParameter or SetMode skips the pull of that pass; the filters are still finished
// and the readers committed, and later passes run. Any failure makes the result false.

#include <chrono>
#include <thread>

#include "ChainReader.h"
#include "CleaningProfile.h"
#include "FilterFactory.h"
#include "FormatString.h"
#include "Logging.h"
#include "MainWindowMessages.h"
#include "MelvoStrings.h"
#include "ProgressDialog.h"

namespace Vyk::Melvo::Filters {

namespace {

constexpr int64_t kProgressStep = 10000;   // Next calls between progress reports
constexpr int kSpeedLineSteps = 200;       // progress reports between speed lines
constexpr double kSpeedLinePoints = 2000000.0;

// Sends to the main window when one is connected.
class CMainWindowSender {
 public:
  explicit CMainWindowSender(IMainWindowMessages* sink) : m_sink(sink) {}
  void Send(uint32_t message, int64_t lParam = 0) const {
    if (m_sink) m_sink->Post(message, 0, lParam);
  }

 private:
  IMainWindowMessages* m_sink;
};

}  // namespace

bool CleaningProfile::ExecuteProfile(CReaderBase& areaReader, bool showProgress, IMainWindowMessages* mainWindow,
                                     IProgressDialogWindow* progressWindow) {
  CUiProgressDialogWindow uiWindow;
  CProgressDialog dialog(progressWindow ? *progressWindow : uiWindow);
  const CMainWindowSender frame(mainWindow);
  frame.Send(kMsgJobStarted);
  frame.Send(kMsgStatusText, kStringCleaning);
  if (showProgress) dialog.AddMessage(GetMelvoString(kStringCleaningEntireSurvey));
  if (entries.empty()) {
    frame.Send(kMsgJobEnded);
    return false;
  }

  const std::vector<std::vector<std::size_t>> passes = DividePasses();
  const int passCount = static_cast<int>(passes.size());
  if (showProgress) dialog.AddMessage(FormatString(GetMelvoString(kStringCleaningPasses).c_str(), passCount));

  bool ok = true;
  for (int p = 0; p < passCount; ++p) {
    if (showProgress) dialog.AddMessage(FormatString(GetMelvoString(kStringCleaningPass).c_str(), p + 1));
    std::vector<std::unique_ptr<CMelvoFilterBase>> filters;
    std::vector<std::unique_ptr<ChainReader>> chains;
    std::vector<CReaderBase*> readers;  // the input reader of each filter
    try {
      uint32_t passMode = 0;
      bool passOk = true;
      for (std::size_t index : passes[p]) {
        const FilterEntry& entry = entries[index];
        std::unique_ptr<CMelvoFilterBase> filter = CreateFilter(entry.classId);
        if (!filter) continue;  // a loaded profile holds known classes only
        if (showProgress)
          dialog.AddMessage(FormatString(GetMelvoString(kStringCleaningFilterLine).c_str(), filter->GetName().c_str()));
        if (filters.empty()) {
          readers.push_back(&areaReader);
        } else {
          auto chain = std::make_unique<ChainReader>();
          chain->Attach(areaReader);
          chain->SetFilter(filters.back().get());
          readers.push_back(chain.get());
          chains.push_back(std::move(chain));
        }
        for (const ParameterValue& value : entry.parameters)
          passOk &= filter->SetParameter(value.id, value.value.data(), static_cast<int>(value.value.size()), false);
        passMode |= filter->GetModeFlags();
        filters.push_back(std::move(filter));
      }
      // This pass's own state decides whether its points are pulled; the run's result takes it too.
      passOk &= areaReader.SetMode(passMode);
      ok &= passOk;
      if (passOk && !filters.empty()) {
        for (std::size_t k = 0; k < filters.size(); ++k) {
          readers[k]->Prepare();  // a failed Prepare simply yields no points
          filters[k]->Attach(readers[k]);
        }
        const auto start = std::chrono::steady_clock::now();
        auto lastLine = start;
        CMelvoFilterBase& last = *filters.back();
        bool direct = true;
        for (const auto& filter : filters) direct &= filter->KeepsBaseNext();
        FilterPoint point;
        int64_t calls = 0;
        int steps = 0;
        for (;;) {
          bool got;
          if (direct) {
            // The chain's own order: the area reader's point, then each filter's Apply; a
            // failure ends the point's way through the chain as it ends the chain's Next.
            got = areaReader.Next(point);
            for (std::size_t k = 0; got && k < filters.size(); ++k) got = filters[k]->Apply(point);
          } else {
            got = last.Next(point);
          }
          if (got) ok &= areaReader.Write(point);  // a failed write does not stop the loop
          if (++calls % kProgressStep == 0) {
            const int progress = areaReader.GetProgress();
            frame.Send(kMsgProgress, progress);
            if (showProgress) {
              const float position = static_cast<float>(progress) / (static_cast<float>(passCount) + 0.5f) +
                                     static_cast<float>(p) * (100.0f / static_cast<float>(passCount));
              dialog.SetProgress(static_cast<int>(position), false);
              if (++steps % kSpeedLineSteps == 0) {
                const auto now = std::chrono::steady_clock::now();
                const double seconds = std::chrono::duration<double>(now - lastLine).count();
                lastLine = now;
                const double rate = seconds > 0.0 ? kSpeedLinePoints / seconds : 0.0;
                dialog.AddMessage(FormatString(GetMelvoString(kStringProcessedSoundings).c_str(),
                                               static_cast<long long>(steps) * kProgressStep, progress));
                dialog.AddMessage(FormatString(GetMelvoString(kStringSoundingsPerSecond).c_str(),
                                               static_cast<int>(std::min(rate, 2147483647.0))));
              }
            }
          }
          if (!got) break;
        }
      }
    } catch (const std::exception& e) {
      // A filter that cannot run (no worker thread, no memory): the pass ends, its filters are
      // finished and its readers committed, so no lock or buffer is left behind.
      LogMessage(2, "Vyk::Melvo::Filters::CleaningProfile::ExecuteProfile : %s\n", e.what());
      ok = false;
    }
    for (auto& filter : filters) {
      try {
        ok &= filter->Finish();
      } catch (const std::exception&) {
        ok = false;
      }
      filter.reset();
    }
    // Readers in reverse order; only the chain readers are destroyed here.
    for (auto it = readers.rbegin(); it != readers.rend(); ++it) {
      try {
        ok &= (*it)->Commit();
      } catch (const std::exception&) {
        ok = false;
      }
    }
    chains.clear();
  }

  frame.Send(kMsgJobEnded);
  if (showProgress) {
    dialog.AddMessage(GetMelvoString(kStringDone));
    if (m_closeDelayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(m_closeDelayMs));
  }
  return ok;
}

}  // namespace Vyk::Melvo::Filters
