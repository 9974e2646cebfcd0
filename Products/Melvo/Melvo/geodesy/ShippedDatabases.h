#pragma once
// The geodetic databases the program ships in the shared data folder, made at build time by
// tools/make_geodetic_databases: "default.db" (WGS 84, UTM zone 31N), and in "Geodetic/" one
// database per UTM zone on WGS 84 (01N to 60S), on ETRS89 (28N to 38N, linked to WGS 84 by a
// null transformation) and on ED50 (28N to 38N, linked to WGS 84 by EPSG 1311's seven
// parameters), and "RD New NAP" (Amersfoort on Bessel 1841, the RD projection, linked to ETRS89
// by the RDNAPTRANS 2008 similarity about the Amersfoort origin, NLGEO2004 for chart heights),
// with the ellipsoid and shift catalogues (SPHEROID.DAT, SHIFTS.DAT) for what they name. Only
// public parameters.
//
// Each database holds the header records of its survey datum (13, number 1), WGS 84 as datum 2
// where linked (13), the datum transformation (206), the projection (16, 17) and the survey unit
// (153, metres).

#include <string>
#include <vector>

namespace Vyk {
class CHdrList;
}

struct sShippedDatabase {
  std::string path;        // relative to the data folder, '/' separated
  std::string datum;       // "WGS84", "ETRS89", "ED50" or "RD"
  int zone = 31;           // UTM zone, 1..60 (0 for RD)
  bool north = true;
};

// Every shipped database, "default.db" first.
std::vector<sShippedDatabase> ShippedDatabases();
// The header records of one database (the list is emptied first).
void BuildShippedDatabase(const sShippedDatabase& database, Vyk::CHdrList& list);
// The catalogue texts.
std::string ShippedSpheroidCatalogue();
std::string ShippedShiftCatalogue();
// Writes every database and both catalogues into the data folder (creating "Geodetic/"). A file
// the tool made before is replaced only when its content differs. False with the reason, naming
// the file, when a write fails.
bool WriteShippedGeodeticData(const std::string& dataFolder, std::string& error);
