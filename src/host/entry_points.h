#pragma once
// The module's three entry points as the host calls them (see exports.cpp for the C linkage).

#include <cstdint>
#include <libpq-fe.h>

namespace pcp::host {

void DBSync(std::uint32_t reserved1, PGconn* handle, std::uint32_t reserved2);
void Ex_F_ProgramacaoOrdemProducao(std::uint32_t reserved, std::uint8_t modal);
void LibExit();

} // namespace pcp::host
