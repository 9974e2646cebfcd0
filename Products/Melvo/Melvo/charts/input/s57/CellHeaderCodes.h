#pragma once
// The cell header codes: where a cell keeps the values of its S-57 data set header (DSID, DSSI
// and DSPM) in its attribute map. 64000 + the subfield's position in DSID (1 to 16), 64050 +
// its position in DSSI (from 0), 64100 + its position in DSPM (from 0). This one list drives
// the S-57 base cell, header and update readers and the chart container's header.

#include <cstdint>
#include <string_view>

namespace Vyk::S57 {

enum HeaderValueKind : int {
  HeaderInteger = 0,  // 32-bit integer
  HeaderText = 1,
};

struct CellHeaderCodeInfo {
  int code;
  const char* field;  // "DSID", "DSSI", "DSPM"
  const char* label;  // the subfield
  HeaderValueKind kind;
};

inline constexpr CellHeaderCodeInfo kCellHeaderCodes[] = {
    {64001, "DSID", "RCNM", HeaderInteger},  // record name (10)
    {64002, "DSID", "RCID", HeaderInteger},  // record id
    {64003, "DSID", "EXPP", HeaderInteger},  // exchange purpose: 1 new, 2 revision
    {64004, "DSID", "INTU", HeaderInteger},  // intended usage
    {64005, "DSID", "DSNM", HeaderText},     // data set (cell) name
    {64006, "DSID", "EDTN", HeaderInteger},  // edition number (stored as text in the file)
    {64007, "DSID", "UPDN", HeaderInteger},  // update number (stored as text in the file)
    {64008, "DSID", "UADT", HeaderText},     // update application date
    {64009, "DSID", "ISDT", HeaderText},     // issue date
    {64010, "DSID", "STED", HeaderText},     // edition number of S-57
    {64011, "DSID", "PRSP", HeaderInteger},  // data profile (1 ENC, 2 ODD)
    {64012, "DSID", "PSDN", HeaderText},     // data profile name
    {64013, "DSID", "PRED", HeaderText},     // data profile edition
    {64014, "DSID", "PROF", HeaderInteger},  // application profile
    {64015, "DSID", "AGEN", HeaderInteger},  // producing agency
    {64016, "DSID", "COMT", HeaderText},     // comment
    {64050, "DSSI", "DSTR", HeaderInteger},  // data structure
    {64051, "DSSI", "AALL", HeaderInteger},  // ATTF lexical level
    {64052, "DSSI", "NALL", HeaderInteger},  // NATF lexical level
    {64053, "DSSI", "NOMR", HeaderInteger},  // number of meta records
    {64054, "DSSI", "NOCR", HeaderInteger},  // number of cartographic records
    {64055, "DSSI", "NOGR", HeaderInteger},  // number of geo records
    {64056, "DSSI", "NOLR", HeaderInteger},  // number of collection records
    {64057, "DSSI", "NOIN", HeaderInteger},  // number of isolated node records
    {64058, "DSSI", "NOCN", HeaderInteger},  // number of connected node records
    {64059, "DSSI", "NOED", HeaderInteger},  // number of edge records
    {64060, "DSSI", "NOFA", HeaderInteger},  // number of face records
    {64100, "DSPM", "RCNM", HeaderInteger},  // record name (20)
    {64101, "DSPM", "RCID", HeaderInteger},  // record id
    {64102, "DSPM", "HDAT", HeaderInteger},  // horizontal geodetic datum
    {64103, "DSPM", "VDAT", HeaderInteger},  // vertical datum
    {64104, "DSPM", "SDAT", HeaderInteger},  // sounding datum
    {64105, "DSPM", "CSCL", HeaderInteger},  // compilation scale
    {64106, "DSPM", "DUNI", HeaderInteger},  // units of depth
    {64107, "DSPM", "HUNI", HeaderInteger},  // units of height
    {64108, "DSPM", "PUNI", HeaderInteger},  // units of positional accuracy
    {64109, "DSPM", "COUN", HeaderInteger},  // coordinate units
    {64110, "DSPM", "COMF", HeaderInteger},  // coordinate multiplication factor
    {64111, "DSPM", "SOMF", HeaderInteger},  // 3-D (sounding) multiplication factor
    {64112, "DSPM", "COMT", HeaderText},     // comment
};

// The entry of that field and subfield label; null when the list has none.
const CellHeaderCodeInfo* FindHeaderCode(std::string_view field, std::string_view label);
// The entry of that code; null when the list has none.
const CellHeaderCodeInfo* FindHeaderCode(int code);

}  // namespace Vyk::S57
