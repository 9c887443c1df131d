// C-linkage exports of libpcpprogramacao.so; everything else of the library stays hidden.
#include "host/entry_points.h"

extern "C" {

__attribute__((visibility("default"))) void DBSync(std::uint32_t reserved1, PGconn* handle, std::uint32_t reserved2) noexcept
{
    pcp::host::DBSync(reserved1, handle, reserved2);
}

__attribute__((visibility("default"))) void Ex_F_ProgramacaoOrdemProducao(std::uint32_t reserved, std::uint8_t modal) noexcept
{
    pcp::host::Ex_F_ProgramacaoOrdemProducao(reserved, modal);
}

__attribute__((visibility("default"))) void LibExit() noexcept
{
    pcp::host::LibExit();
}

}

