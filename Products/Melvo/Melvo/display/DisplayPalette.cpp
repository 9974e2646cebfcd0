/*
 * Holds the palette, monochrome and brightness settings that the views share and tells registered
 * clients when one changes. Each setter stores its value before calling Notify, so a client that
 * reads the settings inside PaletteChanged sees the new state. Clients are kept as plain pointers
 * and must unregister before they are destroyed. Colour lookup by token is separate and sends no
 * notification.
 */
#include "DisplayPalette.h"

#include <algorithm>
#include <array>
#include <memory>

namespace Vyk::DisplayManagers {

namespace {

std::unique_ptr<CDisplayPaletteSettings>& Holder() {
  static std::unique_ptr<CDisplayPaletteSettings> instance;
  return instance;
}

// The S-52 colour tokens in their fixed order.
constexpr std::array<std::string_view, 63> kTokens = {
    "NODTA", "CURSR", "CHBLK", "CHGRD", "CHGRF", "CHRED", "CHGRN", "CHYLW", "CHMGD", "CHMGF", "CHBRN",
    "CHWHT", "SCLBR", "CHCOR", "LITRD", "LITGN", "LITYW", "ISDNG", "DNGHL", "TRFCD", "TRFCF", "LANDA",
    "LANDF", "CSTLN", "SNDG1", "SNDG2", "DEPSC", "DEPCN", "DEPDW", "DEPMD", "DEPMS", "DEPVS", "DEPIT",
    "RADHI", "RADLO", "ARPAT", "NINFO", "RESBL", "ADINF", "RESGR", "SHIPS", "PSTRK", "SYTRK", "PLRTE",
    "APLRT", "UINFD", "UINFF", "UIBCK", "UIAFD", "UINFR", "UINFG", "UINFO", "UINFB", "UINFM", "UIBDR",
    "UIAFF", "OUTLW", "OUTLL", "RES01", "RES02", "RES03", "RES04", "RES05"};

}  // namespace

CDisplayPaletteSettings& CDisplayPaletteSettings::Instance() {
  auto& holder = Holder();
  if (!holder) holder = std::make_unique<CDisplayPaletteSettings>();
  return *holder;
}

// References obtained from Instance before this call dangle afterwards, and the registrations and
// the resolver go with the old object.
void CDisplayPaletteSettings::ResetInstance() { Holder().reset(); }

// A repeated registration adds no second entry but still calls PaletteChanged.
void CDisplayPaletteSettings::Register(IPaletteClient* client) {
  if (!client) return;
  if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) m_clients.push_back(client);
  client->PaletteChanged();
}

void CDisplayPaletteSettings::Unregister(IPaletteClient* client) {
  m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void CDisplayPaletteSettings::Notify() {
  // A client may unregister while it is told: walk a copy.
  const std::vector<IPaletteClient*> clients = m_clients;
  // The check reads the live list, so a client removed by an earlier client's callback is skipped.
  // One added during the walk is not in the copy, but Register has already told it.
  for (IPaletteClient* client : clients)
    if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) client->PaletteChanged();
}

void CDisplayPaletteSettings::SetPalette(int32_t palette) {
  if (palette == m_palette) return;
  m_palette = palette;
  Notify();
}

void CDisplayPaletteSettings::SetMonochrome(bool monochrome) {
  if (monochrome == m_monochrome) return;
  m_monochrome = monochrome;
  Notify();
}

void CDisplayPaletteSettings::SetBrightness(int32_t percent) {
  if (percent == m_brightness) return;
  m_brightness = percent;
  Notify();
}

// NODTA is also at position 0, so the result alone does not tell it from an unknown token.
int32_t CDisplayPaletteSettings::ColourIndex(std::string_view token) {
  for (std::size_t i = 0; i < kTokens.size(); ++i)
    if (kTokens[i] == token) return static_cast<int32_t>(i);
  return 0;
}

Vyk::Canvas::COLORREF CDisplayPaletteSettings::ResolveColour(std::string_view token) const {
  using Vyk::Canvas::RGB;
  // Once installed, the resolver answers for every token and the table below is not consulted.
  if (m_resolver) return m_resolver(token, m_palette);
  struct sPlain {
    std::string_view token;
    Vyk::Canvas::COLORREF colour;
  };
  static constexpr sPlain kPlain[] = {{"CHBLK", RGB(0, 0, 0)},     {"CHWHT", RGB(255, 255, 255)},
                                      {"CHRED", RGB(255, 0, 0)},   {"CHGRN", RGB(0, 255, 0)},
                                      {"CHYLW", RGB(255, 255, 0)}, {"CHMGD", RGB(255, 0, 255)},
                                      {"CHGRD", RGB(128, 128, 128)}};
  for (const sPlain& p : kPlain)
    if (p.token == token) return p.colour;
  return RGB(0, 0, 0);
}

}  // namespace Vyk::DisplayManagers
