#pragma once
// The identification label of a product, printed from the order editor's items ("Imprime
// Etiqueta"). What a label holds is not fixed here: the company's production parameters name an
// export layout, a stored description of a text file made of records (lines) of fixed-width
// fields, whose own statement fetches the product's data by `:codigo_produto`.
//
// ImprimeEtiqueta turns the layout into one statement whose columns are the formatted pieces of
// each record, writes one line per record into "produto.txt" in the user's private label folder
// and hands that file to the printer raw (ui::Dialogs::printRaw, the printer command of
// label_settings.h).
//
// The built statement holds only fixed text, the layout statement as a subquery and the layout
// statement's own result columns, quoted as identifiers; the product code, the constants, the
// formats and the widths are bound values. The layout statement and the built one run in a
// read-only transaction, so a stored layout can only read. Numbers are written with a decimal
// comma and a dot between thousands, whatever the server's locale.
//
//   TImpressaoEtiqueta impressao(codigoEmpresaDaOrdem);
//   impressao.ImprimeEtiqueta(QStringLiteral("1001"));   // errors stop the label and raise

#include "platform/db/query.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <vector>

namespace pcp {

namespace ui {
class Translator;
}

class TImpressaoEtiqueta : public QObject {
    Q_OBJECT
public:
    // `codigoEmpresa`: the company of the order, whose production parameters name the layout.
    explicit TImpressaoEtiqueta(const db::Variant& codigoEmpresa, QObject* parent = nullptr);
    ~TImpressaoEtiqueta() override;

    // --- data sets
    db::Query* Q_Layout;   // the company's layout and whether it is active
    db::Query* Q_Arquivos; // the layout, when active
    db::Query* Q_Campos;   // the layout's fields in record and field order
    db::Query* Q_SQL;      // the layout statement
    db::Query* Q_SQL2;     // the built statement
    ui::Translator* siLang_ImpressaoEtiqueta;

    // --- state of one label
    QString SQL_LayOut; // the layout statement's text
    QString TempSQL;    // the statement being built; emptied after each label

    // Prints the label of one product. An inactive or missing layout tells the user and stops
    // quietly (ui::Abort); a layout statement that fails with the product code, a field that
    // cannot be formatted and a printer command that fails raise an AppError whose technical
    // information is the failure itself. Nothing is sent for a failed label, nor when the layout
    // statement finds no row for the product.
    void ImprimeEtiqueta(const QString& codigo_produto);
    // Appends the expression of Q_Campos's current field to TempSQL, by the type of the layout
    // statement's column it names (open Q_SQL).
    void GeraSQLFormatado();

    // The file's lines out of the built statement's result: the columns of one record share a
    // name (up to its first "_"), and each run of columns with one name is one line, the pieces
    // side by side, trimmed of blanks at both ends. Each row writes its records after the
    // previous row's. Null pieces count as empty.
    static QStringList LinhasArquivo(const QStringList& colunas, const std::vector<QStringList>& linhas);
    // The file's bytes: every line followed by CR LF, in `encoding`; characters the encoding
    // lacks become "?". An unknown encoding gives an empty array and `ok` false.
    static QByteArray ConteudoArquivo(const QStringList& linhas, const QString& encoding, bool* ok = nullptr);
    // The label file of the current settings.
    static QString CaminhoArquivo();

private:
    QString descricaoLayout() const;
    // Runs `passo`; a failure becomes an AppError with `mensagem` and the failure as technical
    // information.
    template <class F>
    void executa(const QString& mensagem, F&& passo);
    // Hands the label file to the printer command; a command that fails raises an AppError.
    void enviaArquivo(const QString& caminho, const QString& codigo_produto, const QString& comando, int segundos);

    db::Variant codigoEmpresa_;
    db::Params valores_; // bound values of the statement being built
};

} // namespace pcp
