#pragma once
// DutchGridTrans: the RDNAPTRANS procedure between ETRS89 geographic coordinates, the Dutch RD grid
// (Bessel 1841 with the RD oblique stereographic projection and its two correction grids) and
// NAP heights (through the NLGEO2004 geoid grid, extended by constant-height areas read from
// "NLGEO2004.xml").
//
// The procedure's functions are static members of CDutchGridTrans; the plain C functions at the
// end of this file wrap them for other programs (DutchGridTrans.so exports only those and its
// version record). Angles are degrees, lengths metres; int results are return codes:
//    0 success
//   -1 a grid file is not in use (missing, not a Surfer 6 binary grid, or too short), or no
//      extension area holds the point
//   -2 the point lies outside a grid (or on its outermost cell), or a node around it lies
//      outside the grid's value range
//   -3 the two correction grids differ in size
//
// Files come from the data folder: $VYK_DATA_DIR, else share/VYK beside the library's own folder.
// Their headers and the XML areas are read when the library is loaded; the node values of a grid
// are read once, at its first interpolation, so several threads may call at once.

#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The similarity parameters of the 2008 set in both directions; the procedure's members
// take them.
class CDutchGridTrans2008 {
 public:
  virtual ~CDutchGridTrans2008() = default;
  static constexpr double TX_BESSEL_ETRS = 593.0248;
  static constexpr double TY_BESSEL_ETRS = 25.9984;
  static constexpr double TZ_BESSEL_ETRS = 478.7459;
  static constexpr double ALPHA_BESSEL_ETRS = 1.9342e-6;
  static constexpr double BETA_BESSEL_ETRS = -1.6677e-6;
  static constexpr double GAMMA_BESSEL_ETRS = 9.1019e-6;
  static constexpr double DELTA_BESSEL_ETRS = 4.0725e-6;
  static constexpr double TX_ETRS_BESSEL = -TX_BESSEL_ETRS;
  static constexpr double TY_ETRS_BESSEL = -TY_BESSEL_ETRS;
  static constexpr double TZ_ETRS_BESSEL = -TZ_BESSEL_ETRS;
  static constexpr double ALPHA_ETRS_BESSEL = -ALPHA_BESSEL_ETRS;
  static constexpr double BETA_ETRS_BESSEL = -BETA_BESSEL_ETRS;
  static constexpr double GAMMA_ETRS_BESSEL = -GAMMA_BESSEL_ETRS;
  static constexpr double DELTA_ETRS_BESSEL = -DELTA_BESSEL_ETRS;
};

class CDutchGridTrans {
 public:
  CDutchGridTrans() = default;
  CDutchGridTrans(const CDutchGridTrans&) = default;
  CDutchGridTrans& operator=(const CDutchGridTrans&) = default;
  virtual ~CDutchGridTrans() = default;

  // Bessel 1841 and GRS80.
  static constexpr double A_BESSEL = 6377397.155;
  static constexpr double INV_F_BESSEL = 299.1528128;
  static constexpr double A_ETRS = 6378137.0;
  static constexpr double INV_F_ETRS = 298.257222101;
  // The Amersfoort origin (degrees, metres) and the RD projection.
  static constexpr double PHI_AMERSFOORT_BESSEL = 52.0 + 9.0 / 60.0 + 22.178 / 3600.0;
  static constexpr double LAMBDA_AMERSFOORT_BESSEL = 5.0 + 23.0 / 60.0 + 15.500 / 3600.0;
  static constexpr double H_AMERSFOORT_BESSEL = 0.0;
  static constexpr double X_AMERSFOORT_RD = 155000.0;
  static constexpr double Y_AMERSFOORT_RD = 463000.0;
  static constexpr double SCALE_RD = 0.9999079;
  // The similarity transformation Bessel -> ETRS89 (coordinate frame rotations, about the
  // Amersfoort origin). These are the values of the 2008 set: only with them do the published
  // validation points agree within 1 mm over the shipped correction and geoid grids.
  static constexpr double TX_BESSEL_ETRS = CDutchGridTrans2008::TX_BESSEL_ETRS;
  static constexpr double TY_BESSEL_ETRS = CDutchGridTrans2008::TY_BESSEL_ETRS;
  static constexpr double TZ_BESSEL_ETRS = CDutchGridTrans2008::TZ_BESSEL_ETRS;
  static constexpr double ALPHA_BESSEL_ETRS = CDutchGridTrans2008::ALPHA_BESSEL_ETRS;
  static constexpr double BETA_BESSEL_ETRS = CDutchGridTrans2008::BETA_BESSEL_ETRS;
  static constexpr double GAMMA_BESSEL_ETRS = CDutchGridTrans2008::GAMMA_BESSEL_ETRS;
  static constexpr double DELTA_BESSEL_ETRS = CDutchGridTrans2008::DELTA_BESSEL_ETRS;
  static constexpr double TX_ETRS_BESSEL = -TX_BESSEL_ETRS;
  static constexpr double TY_ETRS_BESSEL = -TY_BESSEL_ETRS;
  static constexpr double TZ_ETRS_BESSEL = -TZ_BESSEL_ETRS;
  static constexpr double ALPHA_ETRS_BESSEL = -ALPHA_BESSEL_ETRS;
  static constexpr double BETA_ETRS_BESSEL = -BETA_BESSEL_ETRS;
  static constexpr double GAMMA_ETRS_BESSEL = -GAMMA_BESSEL_ETRS;
  static constexpr double DELTA_ETRS_BESSEL = -DELTA_BESSEL_ETRS;
  static constexpr double MEAN_GEOID_HEIGHT_BESSEL = 0.0;
  static constexpr double MEAN_GEOID_HEIGHT_ETRS = 43.0;
  // NAP = h - N + NAP_CONSTANT: the procedure's offset between the NLGEO2004 geoid and NAP.
  static constexpr double NAP_CONSTANT = 0.0088;
  static constexpr double PRECISION = 0.0001;
  static constexpr double DEG_PRECISION = 0.0001 / 40e6 * 360.0;
  static constexpr double PI = 3.14159265358979323846;
  static constexpr double DUMMYERROR = -999.0;
  static constexpr double MINMAXAREA = 999999.0;

  static constexpr const char* REF_RD = "RD";
  static constexpr const char* REF_ETRS = "ETRS89";
  static constexpr const char* REF_BESSEL = "BESSEL";
  static constexpr const char* REF_NAP = "NAP";
  static constexpr const char* GRID_FILE_DX = "RDNAPTRANSX2C.grd";
  static constexpr const char* GRID_FILE_DY = "RDNAPTRANSY2C.grd";
  static constexpr const char* GRID_FILE_GEOID = "NLGEO2004.grd";
  static constexpr const char* XML_FILE_GEOID = "NLGEO2004.xml";
  static constexpr const char* XML_FILE_ROOT = "DutchGridTrans";

  // The grids by index.
  static constexpr int GRID_DX = 0;
  static constexpr int GRID_DY = 1;
  static constexpr int GRID_GEOID = 2;
  static constexpr int GRID_COUNT = 3;
  static constexpr int XML_AREAS = 10;
  // Bytes before the node values of a Surfer 6 binary grid.
  static constexpr int GRD_HEADER_SIZE = 56;

  // The published conversions.
  static int geographic2cartesian(double phi, double lambda, double h, double a, double inv_f, double& x,
                                  double& y, double& z);
  static int cartesian2geographic(double x, double y, double z, double a, double inv_f, double& phi,
                                  double& lambda, double& h);
  static int sim_trans(double x_in, double y_in, double z_in, double tx, double ty, double tz, double alpha,
                       double beta, double gamma, double delta, double xa, double ya, double za, double& x_out,
                       double& y_out, double& z_out);
  static int rd_projection(double phi, double lambda, double& x_rd, double& y_rd);
  static int inv_rd_projection(double x_rd, double y_rd, double& phi, double& lambda);
  static int rd_correction(double x_pseudo_rd, double y_pseudo_rd, double& x_rd, double& y_rd);
  static int inv_rd_correction(double x_rd, double y_rd, double& x_pseudo_rd, double& y_pseudo_rd);
  static int etrs2pseudord(double phi, double lambda, double h, double& x_rd, double& y_rd, double& h_bessel);
  static int pseudord2etrs(double x_rd, double y_rd, double h_bessel, double& phi, double& lambda, double& h);
  static int etrs2rd(double phi, double lambda, double h, double& x_rd, double& y_rd, double& h_bessel);
  static int rd2etrs(double x_rd, double y_rd, double h_bessel, double& phi, double& lambda, double& h);
  static int etrs2nap(double phi, double lambda, double h, double& nap);
  static int nap2etrs(double phi, double lambda, double nap, double& h);
  static int etrs2rdnap(double phi, double lambda, double h, double& x_rd, double& y_rd, double& nap);
  static int rdnap2etrs(double x_rd, double y_rd, double nap, double& phi, double& lambda, double& h);

  // The published 4 x 4 cubic convolution over one grid, or over two grids of the same size.
  static int grid_interpolation(double x, double y, int grid, double& value);
  static int grid_interpolation(double x, double y, int grid_a, int grid_b, double& value_a, double& value_b);

  // Grid files (Surfer 6 binary, "DSBB").
  static int open_grd_file(int grid);
  static int close_grd_file(int grid);
  static int read_grd_file_header(std::istream& stream, int16_t& size_x, int16_t& size_y, double& min_x,
                                  double& max_x, double& min_y, double& max_y, double& min_value,
                                  double& max_value);
  static int read_grd_file_header(const std::string& file_name, int16_t& size_x, int16_t& size_y, double& min_x,
                                  double& max_x, double& min_y, double& max_y, double& min_value,
                                  double& max_value);
  static int load_records(int grid);

  // Extension areas ("NLGEO2004.xml").
  static int open_xml_file();
  static int close_xml_file();
  static int read_xml_file();
  static int xml_boundaries(const std::string& system, double& min_x, double& max_x, double& min_y, double& max_y,
                            double& min_geoid, double& max_geoid);
  static int grid_extension(const std::string& system, const std::string& height_reference, double first,
                            double second, double& value);

  // Trigonometry in degrees and the helpers of the procedure.
  static double deg_sin(double alpha);
  static double deg_cos(double alpha);
  static double deg_tan(double alpha);
  static double deg_asin(double a);
  static double deg_atan(double a);
  static double atanh(double a);
  static double deg_min_sec2decimal(double deg, double min, double sec);
  static void decimal2deg_min_sec(double decimal, int& deg, int& min, double& sec);

  // The console dialogue on standard input and output.
  static void main();

  // What the library does when it is loaded and unloaded: open the grid files of the folder and
  // read their headers and the XML areas; close everything and free the node values. Not safe
  // while another thread calls a transformation (the tests use it to change folders).
  static void open_files(const std::string& folder);
  static void close_files();
  // The data folder: $VYK_DATA_DIR, else share/VYK beside the folder of this library.
  static std::string data_folder();
  // The folder the files were last opened from.
  static std::string files_folder();

  // Grid state, per grid index.
  struct sGrid {
    std::string file_name;
    std::ifstream file;
    bool open = false;
    // Node values, rows of constant y from the minimum up; read once.
    std::unique_ptr<std::once_flag> loaded;
    std::vector<float> values;
    int16_t file_size_x = 0;
    int16_t file_size_y = 0;
    double file_min_x = 0, file_max_x = 0, file_min_y = 0, file_max_y = 0;
    double file_min_value = 0, file_max_value = 0;
    double file_step_size_x = 0, file_step_size_y = 0;
  };
  static sGrid grids[GRID_COUNT];

  // Extension areas: index 1..XML_AREAS (0 unused).
  static int16_t xml_size;
  static std::string xml_ref_xy;
  static std::string xml_ref_h;
  static std::string xml_area[XML_AREAS + 1];
  static double xml_min_x[XML_AREAS + 1];
  static double xml_max_x[XML_AREAS + 1];
  static double xml_min_y[XML_AREAS + 1];
  static double xml_max_y[XML_AREAS + 1];
  static double xml_geoid[XML_AREAS + 1];

 private:
  static std::string s_folder;
  static std::string s_xml_text;
};


// The library's exports (plain C). Each sets its outputs first, then calls the procedure.
#define DUTCHGRIDTRANS_API extern "C" __attribute__((visibility("default")))
DUTCHGRIDTRANS_API int TransformBESSEL2RD(double phi, double lambda, double* x, double* y);
DUTCHGRIDTRANS_API int TransformRD2BESSEL(double x, double y, double* phi, double* lambda);
DUTCHGRIDTRANS_API int TransformPSEUDORD2RD(double x, double y, double* x_out, double* y_out);
DUTCHGRIDTRANS_API int TransformRD2PSEUDORD(double x, double y, double* x_out, double* y_out);
DUTCHGRIDTRANS_API int TransformETRS2RD(double phi, double lambda, double h, double* x, double* y, double* h_bessel);
DUTCHGRIDTRANS_API int TransformRD2ETRS(double x, double y, double h_bessel, double* phi, double* lambda, double* h);
DUTCHGRIDTRANS_API int TransformETRS2NAP(double phi, double lambda, double h, double* nap);
DUTCHGRIDTRANS_API int TransformNAP2ETRS(double phi, double lambda, double nap, double* h);
DUTCHGRIDTRANS_API int TransformETRS2RDNAP(double phi, double lambda, double h, double* x, double* y, double* nap);
DUTCHGRIDTRANS_API int TransformRDNAP2ETRS(double x, double y, double nap, double* phi, double* lambda, double* h);
DUTCHGRIDTRANS_API int ChangePosETRS2RD(double phi, double lambda, double* x, double* y);
DUTCHGRIDTRANS_API int ChangePosRD2ETRS(double x, double y, double* phi, double* lambda);
DUTCHGRIDTRANS_API double CalculateNLGEO2004(double phi, double lambda, double h);
DUTCHGRIDTRANS_API int MinMaxDelNLGEO2004(double* min_lat, double* max_lat, double* del_lat, double* min_lon,
                                          double* max_lon, double* del_lon);
DUTCHGRIDTRANS_API void DutchGridTrans();
