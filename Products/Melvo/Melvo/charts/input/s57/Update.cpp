/*
 * Routes update items to a visitor by double dispatch. An item's Accept calls the Visit overload
 * for its own type, const or not as the item is; a collection is not visited itself and hands the
 * visitor to its items in list order.
 */
#include "Update.h"

namespace Vyk::S57 {

CUpdateItemBase* CUpdateCollection::Clone() const {
  auto* copy = new CUpdateCollection();
  copy->items.reserve(items.size());
  for (const auto& item : items) copy->items.emplace_back(item->Clone());
  return copy;
}

void CUpdateCollection::Accept(CUpdateVisitor& visitor) {
  for (auto& item : items) item->Accept(visitor);
}

void CUpdateCollection::Accept(CUpdateVisitor& visitor) const {
  // Constness does not pass through unique_ptr, so *item is a mutable item even here. Without the
  // cast the non-const Accept would run, and a visitor that overrides the const Visit overloads
  // would get the empty defaults.
  for (const auto& item : items) static_cast<const CUpdateItemBase&>(*item).Accept(visitor);
}

void CUpdateVRID::Accept(CUpdateVisitor& visitor) { visitor.Visit(*this); }
void CUpdateVRID::Accept(CUpdateVisitor& visitor) const { visitor.Visit(*this); }
void CUpdateFRID::Accept(CUpdateVisitor& visitor) { visitor.Visit(*this); }
void CUpdateFRID::Accept(CUpdateVisitor& visitor) const { visitor.Visit(*this); }

}  // namespace Vyk::S57
