#pragma once
// The display palette: which of the chart palettes the views show, and the clients told when that
// changes (every viewport, the chart kernel's data holder). One process-wide object, made on
// first use.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "GdiTypes.h"

namespace Vyk::DisplayManagers {

class IPaletteClient {
 public:
  virtual ~IPaletteClient() = default;
  virtual void PaletteChanged() = 0;
};

class CDisplayPaletteSettings {
 public:
  enum EPalette : int32_t { kDayBright = 0, kDayWhiteBack = 1, kDayBlackBack = 2, kDusk = 3, kNight = 4 };

  // The process-wide settings; ResetInstance (tests) makes the next call create fresh ones.
  static CDisplayPaletteSettings& Instance();
  static void ResetInstance();

  // Appends the client unless it is registered already, then tells it at once.
  void Register(IPaletteClient* client);
  void Unregister(IPaletteClient* client);
  std::size_t ClientCount() const { return m_clients.size(); }

  // Each change tells every client; setting the value it has changes nothing.
  int32_t GetPalette() const { return m_palette; }
  void SetPalette(int32_t palette);
  bool IsMonochrome() const { return m_monochrome; }
  void SetMonochrome(bool monochrome);
  int32_t GetBrightness() const { return m_brightness; }  // percent
  void SetBrightness(int32_t percent);

  // The position of an S-52 colour token in the token order (CHBLK 2, CHWHT 11); 0 when unknown.
  static int32_t ColourIndex(std::string_view token);
  // The colour of a token in the current palette: the resolver's answer once the chart
  // presentation installs one, otherwise plain day colours for the common chart tokens (black
  // for the others).
  Vyk::Canvas::COLORREF ResolveColour(std::string_view token) const;
  using Resolver = std::function<Vyk::Canvas::COLORREF(std::string_view token, int32_t palette)>;
  void SetResolver(Resolver resolver) { m_resolver = std::move(resolver); }

 private:
  void Notify();

  int32_t m_palette = kDayBright;
  bool m_monochrome = false;
  int32_t m_brightness = 100;
  std::vector<IPaletteClient*> m_clients;
  Resolver m_resolver;
};

}  // namespace Vyk::DisplayManagers
