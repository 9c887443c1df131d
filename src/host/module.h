#pragma once
// The module's singletons and its start-up and release, as the library's load, DBSync and
// LibExit drive them.

#include <QDateTime>
#include <functional>

namespace pcp {

class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_Erro;
class TDataModule_Library;
class TF_ProgramacaoOrdemProducao;

extern TF_PesquisaGlobal* F_PesquisaGlobal;
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
extern TF_Erro* F_Erro;
extern TDataModule_Library* DataModule_Library;
// The scheduling list opened by the last Ex_F_ProgramacaoOrdemProducao.
extern TF_ProgramacaoOrdemProducao* F_ProgramacaoOrdemProducao;

namespace host {

// Sets the module's format settings (its own locale, formatLocale()) and creates the singletons
// in their fixed order. Needs the host's QApplication; does nothing when they already exist.
void LibraryStartup();
bool started();
// Frees the singletons in creation order, clearing each variable first, and drops the module's
// format settings.
void LibraryRelease();

// The local clock compared with the server's before a modal screen opens (tests replace it).
void setLocalClock(std::function<QDateTime()> clock);
QDateTime localClock();

} // namespace host
} // namespace pcp
