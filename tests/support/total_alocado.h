#pragma once
// The order editor's items read the allocation of their sales orders through the sales package
// (pkg_ordem_venda.total_alocado). Databases whose db/ does not install that package yet get this
// plain SQL routine, with the same contract, so that the screens open: the quantity to produce of
// the items of orders not cancelled whose sales order (the item's, else the order's) and product
// match, of the order's company (any company when 0); 0 when none. A database that has the
// package keeps its own.

#include "platform/db/database.h"

namespace pcp::test {

// Run as the database's owner.
void garanteTotalAlocado(db::Database& admin);

} // namespace pcp::test
