// CMoxsTriangles: the triangle interface over one CTriangleQuadTree. Every operation catches
// every exception.
#include <algorithm>
#include <cmath>
#include <exception>
#include <new>
#include <string>

#include "MoxsObjects.h"
#include "TriSpanLib.h"
#include "UserInterface.h"

namespace {
// Keeps one quadtree of triangles behind plain int results, with Guarded turning a throw inside an
// operation into its failure value. Create or Open must supply the tree first; until then adding,
// walking and saving give 0. Points and triangles live in the tree's store and are walked by two
// separate counters that the Reset methods set to zero. AddPoint moves the point counter too, so
// reading back added points starts with ResetPointIterator.
template <class F>
int Guarded(int failed, F&& f) noexcept {
  try {
    return f();
  } catch (...) {
  }
  return failed;
}
}  // namespace

CMoxsTriangles::CMoxsTriangles() = default;

CMoxsTriangles::~CMoxsTriangles() { Replace(nullptr); }

// Takes ownership of the new tree. It must not be the one already held, which is deleted first.
void CMoxsTriangles::Replace(CTriangleQuadTree* tree) noexcept {
  delete m_tree;  // through the tree's own allocator
  m_tree = tree;
}

int CMoxsTriangles::Create(const char* file, int points, int triangles, double x1, double y1, double, double x2,
                           double y2, double) {
  return Guarded(0, [&] {
    if (!file) return 0;
    // The corners may come in either order: (10, 50) and (0, 20) give minimum E 0, maximum N 50,
    // maximum E 10, minimum N 20.
    const CBox box(std::min(x1, x2), std::max(y1, y2), std::max(x1, x2), std::min(y1, y2));
    CTriangleQuadTree* tree = new CTriangleQuadTree(CTriangleQuadTree::kDefaultLevels,
                                                    CTriangleQuadTree::kDefaultPerLeaf, box, 0);
    // The new tree has no owner yet, so it is deleted here before Guarded turns the exception into
    // 0; the old set stays.
    try {
      tree->store().ReserveMemory(points, triangles);
    } catch (...) {
      delete tree;
      throw;
    }
    m_file = file;
    Replace(tree);
    return 1;
  });
}

int CMoxsTriangles::AddPoint(const double* point) {
  return Guarded(0, [&] {
    if (!point || !m_tree) return 0;
    m_tree->store().getPoints().push_back(Gridpt(point[0], point[1], point[2]));
    ++m_point;
    return 1;
  });
}

int CMoxsTriangles::AddTriangle(const double* corners) {
  return Guarded(0, [&] {
    if (!corners || !m_tree) return 0;
    CTriangle t(Gridpt(corners[0], corners[1], corners[2]), Gridpt(corners[3], corners[4], corners[5]),
                Gridpt(corners[6], corners[7], corners[8]));
    return m_tree->insert(t) ? 1 : 0;
  });
}

int CMoxsTriangles::AddTriangleByIndex(const int* indices) {
  // The result is dropped: a refused index shows only in what is later saved or walked.
  Guarded(0, [&] {
    if (indices && m_tree) m_tree->insert(indices[0], indices[1], indices[2]);
    return 0;
  });
  return 0;
}

int CMoxsTriangles::Save() {
  // Success returns from inside the try; every other way out leaves its reason here for the one
  // message below.
  std::string why;
  try {
    if (!m_tree) {
      why = "nothing to write";
    } else if (m_file.empty()) {
      why = "no file named";
    } else {
      m_tree->Save(m_file);  // a temporary file renamed over the target
      return 1;
    }
  } catch (const std::exception& e) {
    why = e.what();
  } catch (...) {
    why = "'" + m_file + "' cannot be written";
  }
  // Building or showing the message may throw as well, and the answer must still be 0.
  try {
    Vyk::Ui::Message("Error writing Mox quadtree-file\n" + why, "Melvo", Vyk::Ui::MessageKind::Error,
                     Vyk::Ui::Buttons::Ok);
  } catch (...) {
  }
  return 0;
}

int CMoxsTriangles::Open(const char* file) {
  return Guarded(0, [&] {
    if (!file) return 0;
    CTriangleQuadTree* tree = new CTriangleQuadTree();
    Replace(tree);  // a refused file leaves the object an empty set
    // m_file is not touched, so Save after Open on a new object ends in "no file named".
    tree->Load(file);
    return 1;
  });
}

int CMoxsTriangles::ResetIterator() {
  m_triangle = 0;
  return 1;
}

int CMoxsTriangles::GetNextTriangle(double* corners) {
  return Guarded(0, [&] {
    if (!corners || !m_tree) return 0;
    if (m_triangle >= m_tree->store().size()) return 0;
    // Moves on before the read, so a triangle that cannot be read is not tried again.
    const int index = int(m_triangle++);
    CTriangle t;
    if (!m_tree->store().GetTriangle(index, t)) return 0;
    for (int k = 0; k < 3; ++k) {
      corners[3 * k] = t.p[k].x;
      corners[3 * k + 1] = t.p[k].y;
      corners[3 * k + 2] = t.p[k].z;
    }
    return 1;
  });
}

int CMoxsTriangles::ResetPointIterator() {
  m_point = 0;
  return 1;
}

int CMoxsTriangles::GetNextPoint(double* point) {
  return Guarded(0, [&] {
    if (!point || !m_tree) return 0;
    const auto& points = m_tree->store().getPoints();
    if (m_point >= points.size()) return 0;
    const Gridpt& p = points[m_point++];
    point[0] = p.x;
    point[1] = p.y;
    point[2] = p.z;
    return 1;
  });
}

int CMoxsTriangles::Release() {
  // Needs an object made with new, as the factory does; no member may be used after this.
  delete this;
  return 1;
}
