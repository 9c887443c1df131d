#pragma once
// The module's three entry points as the host calls them (see exports.cpp for the C linkage).
// None of them lets an exception out: a failure is shown to the user (by F_Erro once DBSync has
// installed it, else as a plain message) and the call returns.

#include <cstdint>
#include <libpq-fe.h>

namespace pcp::host {

void DBSync(std::uint32_t reserved1, PGconn* handle, std::uint32_t reserved2) noexcept;
void Ex_F_ProgramacaoOrdemProducao(std::uint32_t reserved, std::uint8_t modal) noexcept;
void LibExit() noexcept;

} // namespace pcp::host
