/*
 * Holds the module's singleton pointers, their creation and release, and a local clock that can be
 * replaced. LibraryStartup first gives the module its own Brazilian Portuguese format locale, then
 * creates the five framework singletons and, last, the data module. Because started() tests only
 * the data module, it turns true only after every creation has succeeded. LibraryRelease frees the
 * same objects in the same order and then drops the format locale. F_ProgramacaoOrdemProducao is
 * defined here but neither created nor freed by these calls.
 */
#include "host/module.h"

#include "data/DataModule_Library.h"
#include "data/TF_Erro.h"
#include "framework/TF_PesquisaGlobal.h"
#include "framework/TF_PesquisaGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_PesquisaGlobal5Report.h"
#include "platform/format_locale.h"
#include "scheduling/TF_ProgramacaoOrdemProducao.h"

#include <QApplication>

namespace pcp {

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;
TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;
TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;
TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;
TF_Erro* F_Erro = nullptr;
TDataModule_Library* DataModule_Library = nullptr;
TF_ProgramacaoOrdemProducao* F_ProgramacaoOrdemProducao = nullptr;

namespace host {

namespace {
// A function-local static, so the std::function is built on first use rather than at library load,
// with no ordering concern against other globals. It stays empty until setLocalClock gives it a
// function.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}

// The variable is cleared before the delete, so any code run by the destructor that reads the
// global finds null rather than an object being torn down.
template <class T>
void release(T*& variable)
{
    T* object = variable;
    variable = nullptr;
    delete object;
}
} // namespace

void LibraryStartup()
{
    // Guarded on DataModule_Library, the last object created, so a second call returns without
    // replacing singletons that already exist.
    if (started()) return;
    // The module's format settings (short date "dd/mm/yyyy", decimal comma, dot grouping) are
    // its own: the host's default locale stays as the host set it. Set before the first screen,
    // which takes it.
    setFormatLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    F_PesquisaGlobal = new TF_PesquisaGlobal;
    F_PesquisaGlobal2 = new TF_PesquisaGlobal2;
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_PesquisaGlobal5Report = new TF_PesquisaGlobal5Report;
    F_Erro = new TF_Erro;
    DataModule_Library = new TDataModule_Library;
}

bool started()
{
    // True from the end of LibraryStartup until LibraryRelease reaches the data module, which it
    // frees last.
    return DataModule_Library != nullptr;
}

void LibraryRelease()
{
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
    clearFormatLocale();
}

void setLocalClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

QDateTime localClock()
{
    // An empty function, for example after setLocalClock({}), falls back to the system's current
    // local date and time.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

} // namespace host
} // namespace pcp
