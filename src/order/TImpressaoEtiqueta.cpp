/*
 * Prints a product's label: it finds the company's active export layout and runs the layout's
 * stored statement for the product inside a read-only transaction. It wraps that statement in a
 * generated SELECT that formats and pads each layout field, and writes the resulting rows as text
 * lines to produto.txt in the configured folder before sending that file to the printer command.
 * ImprimeEtiqueta drives the whole path. GeraSQLFormatado, called once per layout field, appends
 * to the shared TempSQL and valores_, which ImprimeEtiqueta empties before and after each run.
 * LinhasArquivo and ConteudoArquivo turn the fetched rows into the file's bytes, and enviaArquivo
 * turns the printer's outcome into errors.
 */
#include "order/TImpressaoEtiqueta.h"

#include "data/app_error.h"
#include "data/utilities.h"
#include "order/label_settings.h"
#include "platform/db/field.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/guard.h"
#include "platform/ui/language.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringEncoder>
#include <libpq-fe.h>

namespace pcp {

namespace {

// Type oids of the layout statement's columns (pg_type.h).
enum : Oid {
    INT8OID = 20, INT2OID = 21, INT4OID = 23, TEXTOID = 25, FLOAT4OID = 700, FLOAT8OID = 701, BPCHAROID = 1042,
    VARCHAROID = 1043, DATEOID = 1082, TIMESTAMPOID = 1114, TIMESTAMPTZOID = 1184, NUMERICOID = 1700, NAMEOID = 19,
};

// The categories GeraSQLFormatado formats by: numbers and dates or times go through to_char with
// the field's format, text is cast as it is, and any other type leaves the field out of the label.
enum class TipoColuna { Numero, DataHora, Texto, Outro };

// Maps a column's type oid to its category; any oid not listed here falls to Outro.
TipoColuna tipoColuna(Oid oid)
{
    switch (oid) {
    case INT2OID: case INT4OID: case INT8OID: case NUMERICOID: case FLOAT4OID: case FLOAT8OID:
        return TipoColuna::Numero;
    case DATEOID: case TIMESTAMPOID: case TIMESTAMPTZOID:
        return TipoColuna::DataHora;
    case TEXTOID: case VARCHAROID: case BPCHAROID: case NAMEOID:
        return TipoColuna::Texto;
    default:
        return TipoColuna::Outro;
    }
}

// Blanks (and control characters) off both ends.
QString apara(const QString& s)
{
    // Characters with a code up to the space are cut from both ends, so "  AB\t" gives "AB", and a
    // string of blanks only gives an empty one.
    qsizetype inicio = 0, fim = s.size();
    while (inicio < fim && s.at(inicio).unicode() <= u' ') ++inicio;
    while (fim > inicio && s.at(fim - 1).unicode() <= u' ') --fim;
    return s.mid(inicio, fim - inicio);
}

// The record a column belongs to: its name up to the first "_".
QString chaveRegistro(const QString& coluna)
{
    // A column name without "_" is a key on its own. The key is uppercased because PostgreSQL
    // reports unquoted aliases in lower case, so "x1" gives "X1".
    const qsizetype i = coluna.indexOf(u'_');
    return (i < 0 ? coluna : coluna.left(i)).toUpper();
}

// The company's layout id and its active flag; the left join keeps the parameters row even when no
// layout row matches, so the result is empty only when the company has no parameters row.
const char* const SQL_LAYOUT =
    "/*PRG# 7174*/\n"
    "SELECT P.ID_LAYOUT_EXP, L.ATIVO\n"
    "  FROM OLVEN_PCP.PARAMETROS P\n"
    "  LEFT JOIN OLVEN_VEN.LAYOUT_EXP L ON L.ID_LAYOUT_EXP = P.ID_LAYOUT_EXP\n"
    " WHERE P.CODIGO_EMPRESA = :codigo_empresa";

// Returns no row for an inactive layout; ImprimeEtiqueta then prints nothing.
const char* const SQL_ARQUIVOS =
    "/*PRG# 7174*/\n"
    "SELECT L.ID_LAYOUT_EXP, L.DESCRICAO, L.PREFIXO, L.EXTENSAO, L.TIPO\n"
    "  FROM OLVEN_VEN.LAYOUT_EXP L\n"
    " WHERE L.ID_LAYOUT_EXP = :ID_LAYOUT\n"
    "   AND L.ATIVO = 1";

// The layout's fields in record order, then field order within a record. GeraSQLFormatado numbers
// each field's parameters by its position in this result and names its column after
// ORDEM_REGISTRO.
const char* const SQL_CAMPOS =
    "/*PRG# 7174*/\n"
    "SELECT C.ID_LAYOUT_EXP_CAMPO, C.ID_LAYOUT_EXP_REGISTRO, C.ORDEM, C.TIPO, C.FORMATO, C.TAMANHO, C.CONTEUDO,\n"
    "       C.NOME, R.ORDEM AS ORDEM_REGISTRO\n"
    "  FROM OLVEN_VEN.LAYOUT_EXP_CAMPO C\n"
    "  JOIN OLVEN_VEN.LAYOUT_EXP_REGISTRO R ON R.ID_LAYOUT_EXP_REGISTRO = C.ID_LAYOUT_EXP_REGISTRO\n"
    " WHERE R.ID_LAYOUT_EXP = :ID_LAYOUT\n"
    " ORDER BY R.ORDEM, C.ORDEM";

} // namespace

// The five queries are children of this object; Q_SQL and Q_SQL2 get their statements for each
// print. The translator holds each message in three languages, looked up by key when an error is
// raised.
TImpressaoEtiqueta::TImpressaoEtiqueta(const db::Variant& codigoEmpresa, QObject* parent)
    : QObject(parent), codigoEmpresa_(codigoEmpresa)
{
    setObjectName(QStringLiteral("ImpressaoEtiqueta"));
    auto consulta = [this](const char* name, const char* sql) {
        auto* q = new db::Query(this);
        q->setObjectName(QString::fromLatin1(name));
        if (sql) q->setSql(QString::fromUtf8(sql));
        return q;
    };
    Q_Layout = consulta("Q_Layout", SQL_LAYOUT);
    Q_Arquivos = consulta("Q_Arquivos", SQL_ARQUIVOS);
    Q_Campos = consulta("Q_Campos", SQL_CAMPOS);
    Q_SQL = consulta("Q_SQL", nullptr);
    Q_SQL2 = consulta("Q_SQL2", nullptr);

    siLang_ImpressaoEtiqueta = new ui::Translator(this);
    ui::Translator* tr = siLang_ImpressaoEtiqueta;
    tr->string(QStringLiteral("LayoutInativo"),
               {"O Layout (%1) encontra-se inativo! Por favor, verifique! ",
                "¡El Layout (%1) está inactivo! ¡Por favor, verifique! ",
                "The Layout (%1) is inactive! Please, check! "});
    tr->string(QStringLiteral("Parametros"),
               {"O Layout informado não possui os parametros necessários para este processo. Por favor verifique.",
                "El Layout informado no posee los parámetros necesarios para este proceso. Por favor verifique.",
                "The Layout given lacks the parameters this process needs. Please check."});
    tr->string(QStringLiteral("Formatar"),
               {"Erro ao formatar campo do arquivo! Verifique Lay-Out de Exportação : %1'!'",
                "¡Error al formatear campo del archivo! Verifique Lay-Out de Exportación : %1'!'",
                "Error formatting a field of the file! Check the Export Lay-Out : %1'!'"});
    tr->string(QStringLiteral("CampoDesconhecido"),
               {"O campo %1 do layout não é uma coluna da instrução do layout.",
                "El campo %1 del layout no es una columna de la instrucción del layout.",
                "The layout field %1 is not a column of the layout statement."});
    tr->string(QStringLiteral("TransacaoAberta"),
               {"Uma transação está aberta na conexão: a etiqueta só é impressa fora dela.",
                "Hay una transacción abierta en la conexión: la etiqueta solo se imprime fuera de ella.",
                "A transaction is open on the connection: labels print only outside one."});
    tr->string(QStringLiteral("Arquivo"),
               {"Não foi possível gravar o arquivo da etiqueta %1.", "No fue posible grabar el archivo de la etiqueta %1.",
                "The label file %1 could not be written."});
    tr->string(QStringLiteral("Codificacao"),
               {"Conjunto de caracteres das etiquetas desconhecido: %1.",
                "Conjunto de caracteres de las etiquetas desconocido: %1.", "Unknown character set for labels: %1."});
    tr->string(QStringLiteral("Impressora"),
               {"Não foi possível imprimir a etiqueta do produto %1: %2",
                "No fue posible imprimir la etiqueta del producto %1: %2", "The label of product %1 could not be printed: %2"});
    tr->string(QStringLiteral("NaoIniciou"),
               {"o comando da impressora não pôde ser iniciado.", "el comando de la impresora no pudo iniciarse.",
                "the printer command could not be started."});
    tr->string(QStringLiteral("CodigoSaida"),
               {"o comando da impressora terminou com o código de saída %1.",
                "el comando de la impresora terminó con el código de salida %1.",
                "the printer command ended with exit status %1."});
    tr->string(QStringLiteral("Interrompido"),
               {"o comando da impressora terminou de forma anormal (código de saída %1).",
                "el comando de la impresora terminó de forma anormal (código de salida %1).",
                "the printer command ended abnormally (exit status %1)."});
    tr->string(QStringLiteral("TempoEsgotado"),
               {"o comando da impressora não terminou em %1 segundos.",
                "el comando de la impresora no terminó en %1 segundos.",
                "the printer command did not end within %1 seconds."});
}

TImpressaoEtiqueta::~TImpressaoEtiqueta() = default;

// The layout's description for error messages; it is empty while Q_Arquivos is closed or found no
// row.
QString TImpressaoEtiqueta::descricaoLayout() const
{
    return Q_Arquivos->active() && !Q_Arquivos->isEmpty()
        ? Q_Arquivos->fieldByName(QStringLiteral("DESCRICAO")).asString()
        : QString();
}

// Runs a step so that application errors and aborts pass through unchanged, while any other
// standard exception becomes an AppError with `mensagem` as its text and the exception's own text
// as the detail.
template <class F>
void TImpressaoEtiqueta::executa(const QString& mensagem, F&& passo)
{
    try {
        passo();
    } catch (const AppError&) {
        throw;
    } catch (const ui::Abort&) {
        throw;
    } catch (const std::exception& e) {
        throw AppError(mensagem, QString::fromUtf8(e.what()));
    }
}

// The same path ImprimeEtiqueta writes to: produto.txt in the configured label folder.
QString TImpressaoEtiqueta::CaminhoArquivo()
{
    return QDir(labelSettings().directory).filePath(QStringLiteral("produto.txt"));
}

void TImpressaoEtiqueta::ImprimeEtiqueta(const QString& codigo_produto)
{
    ui::Translator* tr = siLang_ImpressaoEtiqueta;

    // The company's layout must exist and be active.
    Q_Layout->close();
    // A missing parameters row and an inactive layout both show the error and abort; idLayout
    // stays null when there is no row.
    Q_Layout->paramByName(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa_);
    Q_Layout->open();
    const db::Variant idLayout = Q_Layout->isEmpty() ? db::Variant() : Q_Layout->fieldByName(QStringLiteral("ID_LAYOUT_EXP")).value();
    if (Q_Layout->isEmpty() || Q_Layout->fieldByName(QStringLiteral("ATIVO")).asInteger() == 0) {
        ui::MessageDlg(tr->str(QStringLiteral("LayoutInativo")).arg(db::Field::plainText(idLayout)), ui::MsgType::Error);
        throw ui::Abort();
    }

    // The layout, as a file.
    Q_Arquivos->close();
    Q_Arquivos->paramByName(QStringLiteral("ID_LAYOUT")).setValue(idLayout);
    Q_Arquivos->open();
    // No active layout row: nothing is printed and no error is raised.
    if (Q_Arquivos->isEmpty()) return;

    const LabelSettings cfg = labelSettings();
    // The settings are read once here, so the file, its folder and the printer command all come
    // from one snapshot.
    const QString caminho = QDir(cfg.directory).filePath(QStringLiteral("produto.txt"));
    // A label of before never goes out again.
    if (QFileInfo::exists(caminho) && !QFile::remove(caminho))
        throw AppError(tr->str(QStringLiteral("Arquivo")).arg(caminho), QStringLiteral("the old file cannot be removed"));

    // GeraSQLFormatado fills TempSQL and valores_. The guard below empties them however this
    // method leaves, so a failed print leaves no fields behind for the next one.
    TempSQL.clear();
    valores_.clear();
    const auto limpa = qScopeGuard([this] {
        TempSQL.clear();
        valores_.clear();
    });

    QStringList colunas;
    std::vector<QStringList> linhas;
    {
        // Both statements only read: a stored layout statement cannot change anything.
        db::Database& database = Q_SQL->database();
        // The rollback below would end a caller's transaction along with this one, so an open
        // transaction is refused.
        if (database.inTransaction()) throw AppError(tr->str(QStringLiteral("TransacaoAberta")));
        database.exec(QStringLiteral("START TRANSACTION READ ONLY"));
        // The rollback ends the read-only transaction on every exit, thrown errors included;
        // nothing was written, so nothing is lost.
        const auto encerra = qScopeGuard([&database] {
            try {
                database.rollback();
            } catch (...) {
                // The rows were read; a transaction that cannot end dies with its session.
            }
        });
        // to_char's D and G follow lc_numeric: in C they are the point and the comma, swapped below.
        database.exec(QStringLiteral("SELECT set_config('lc_numeric', 'C', true)"));

        // The layout statement with the product.
        const QString parametros = tr->str(QStringLiteral("Parametros"));
        // The stored statement takes :codigo_produto. Q_SQL is opened here so that
        // GeraSQLFormatado can read its column names and types.
        executa(parametros, [&] {
            SQL_LayOut = BuscaCampo(QStringLiteral("OLVEN_VEN.LAYOUT_EXP"), QStringLiteral("SQL"),
                                    QStringLiteral("ID_LAYOUT_EXP"), QString(), idLayout)
                             .toString();
            Q_SQL->close();
            Q_SQL->setSql(SQL_LayOut);
            Q_SQL->paramByName(QStringLiteral("codigo_produto")).setAsString(codigo_produto);
            Q_SQL->open();
        });

        // One expression per field.
        Q_Campos->close();
        Q_Campos->paramByName(QStringLiteral("ID_LAYOUT")).setValue(idLayout);
        Q_Campos->open();
        // Each field appends one column to TempSQL; a field of an unsupported type adds nothing.
        for (Q_Campos->first(); !Q_Campos->eof(); Q_Campos->next()) GeraSQLFormatado();

        // The built statement over the layout statement.
        const QString sql = TempSQL.isEmpty()
            ? QStringLiteral("SELECT NULL AS LINHA FROM (\n") + SQL_LayOut + QStringLiteral("\n) LAYOUT")
            : TempSQL + QStringLiteral("\n  FROM (\n") + SQL_LayOut + QStringLiteral("\n) LAYOUT");
        // The generated SELECT reads the layout statement as the subquery LAYOUT, which is why
        // field identifiers carry the "LAYOUT." prefix. With no fields it selects one null column
        // LINHA, giving one empty line per row.
        executa(tr->str(QStringLiteral("Formatar")).arg(descricaoLayout()), [&] {
            Q_SQL2->close();
            Q_SQL2->setSql(sql);
            Q_SQL2->paramByName(QStringLiteral("codigo_produto")).setAsString(codigo_produto);
            // The generated statement keeps the layout statement's :codigo_produto and adds each
            // field's width, format and constant value by name.
            for (const db::Param& p : valores_) Q_SQL2->paramByName(p.name).setValue(p.value);
            Q_SQL2->open();
            const db::Result& r = Q_SQL2->result();
            for (int c = 0; c < r.columnCount(); ++c) colunas << r.columnName(c);
            linhas.reserve(size_t(r.rowCount()));
            // Values are kept in the server's text form, with null read as an empty string, so
            // text already formatted by to_char is never parsed again.
            for (int row = 0; row < r.rowCount(); ++row) {
                QStringList valores;
                for (int c = 0; c < r.columnCount(); ++c)
                    valores << (r.isNull(row, c) ? QString() : QString::fromUtf8(r.rawValue(row, c), r.rawLength(row, c)));
                linhas.push_back(std::move(valores));
            }
        });
    } // the read-only transaction ends here, before the file is written and sent

    // No row for the product: no label.
    if (linhas.empty()) return;

    // The file.
    bool codificou = false;
    // A character set unknown to Qt is an error. Characters merely missing from a known set become
    // "?" in ConteudoArquivo.
    const QByteArray conteudo = ConteudoArquivo(LinhasArquivo(colunas, linhas), cfg.encoding, &codificou);
    if (!codificou) throw AppError(tr->str(QStringLiteral("Codificacao")).arg(cfg.encoding));
    QDir pasta(cfg.directory);
    // A folder created here is limited to its owner; an existing folder keeps its own permissions.
    if (!pasta.exists()) {
        if (!QDir().mkpath(cfg.directory))
            throw AppError(tr->str(QStringLiteral("Arquivo")).arg(caminho), QStringLiteral("the folder cannot be created"));
        QFile::setPermissions(cfg.directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QFile arquivo(caminho);
    // NewOnly fails if produto.txt exists again, so a file another process created after the
    // removal above is never overwritten. A short write or a failed flush also counts as a
    // failure.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        || arquivo.write(conteudo) != conteudo.size() || !arquivo.flush())
        throw AppError(tr->str(QStringLiteral("Arquivo")).arg(caminho), arquivo.errorString());
    arquivo.close();

    // To the printer, once the file is complete.
    enviaArquivo(caminho, codigo_produto, cfg.printerCommand, cfg.printerTimeoutSeconds);
}

// Runs the printer command on the file under a wait cursor, then turns each failure status into a
// translated reason. The thrown AppError carries the command with the quoted path, plus the
// runner's detail, as its technical part.
void TImpressaoEtiqueta::enviaArquivo(const QString& caminho, const QString& codigo_produto, const QString& comando,
                                      int segundos)
{
    ui::Translator* tr = siLang_ImpressaoEtiqueta;
    const ui::RawPrintJob job{caminho, comando, segundos};
    ui::RawPrintOutcome r;
    {
        ui::WaitCursor wait;
        r = ui::dialogs().printRaw(job);
    }
    QString motivo;
    switch (r.status) {
    case ui::RawPrintOutcome::Status::Printed: return;
    case ui::RawPrintOutcome::Status::NotStarted: motivo = tr->str(QStringLiteral("NaoIniciou")); break;
    case ui::RawPrintOutcome::Status::Failed: motivo = tr->str(QStringLiteral("CodigoSaida")).arg(r.exitCode); break;
    case ui::RawPrintOutcome::Status::Crashed: motivo = tr->str(QStringLiteral("Interrompido")).arg(r.exitCode); break;
    case ui::RawPrintOutcome::Status::TimedOut:
        motivo = tr->str(QStringLiteral("TempoEsgotado")).arg(job.timeoutSeconds);
        break;
    }
    QString tecnica = job.command + QStringLiteral(" \"") + caminho + QStringLiteral("\"");
    if (!r.detail.isEmpty()) tecnica += u'\n' + r.detail;
    throw AppError(tr->str(QStringLiteral("Impressora")).arg(codigo_produto, motivo), tecnica);
}

// Builds one output column for the current Q_Campos row. For field 3 of type V naming the numeric
// column PRECO in record order 2, it builds rpad(coalesce(translate(trim(to_char(LAYOUT."PRECO",
// CAST(:PCP_FORMATO_3 AS text))), '.,', ',.'), ''), CAST(:PCP_LARGURA_3 AS integer)) AS X2, with
// the two parameters bound to FORMATO and TAMANHO.
void TImpressaoEtiqueta::GeraSQLFormatado()
{
    const QString ordemRegistro = db::Field::plainText(Q_Campos->fieldByName(QStringLiteral("ORDEM_REGISTRO")).value());
    const QString tipo = Q_Campos->fieldByName(QStringLiteral("TIPO")).asString();
    const QString conteudo = Q_Campos->fieldByName(QStringLiteral("CONTEUDO")).asString();
    // Each field's values have names of their own, numbered like the fields.
    const QString n = QString::number(Q_Campos->recNo());
    const QString largura = QStringLiteral(":PCP_LARGURA_") + n;
    const QString formato = QStringLiteral(":PCP_FORMATO_") + n;
    const QString valor = QStringLiteral(":PCP_VALOR_") + n;

    QString expressao;
    // Any type but V is a constant: CONTEUDO itself goes in as a parameter, never as SQL text.
    if (tipo != QLatin1String("V")) {
        expressao = QStringLiteral("CAST(") + valor + QStringLiteral(" AS text)");
        valores_.push_back({valor.mid(1), conteudo});
    } else {
        // The column of the layout statement that the field names, as the statement spells it.
        const db::Result& r = Q_SQL->result();
        // An exact match is tried before a case-insensitive one, so of two columns that differ
        // only in case, the one spelled as in CONTEUDO wins.
        int coluna = -1;
        for (int c = 0; c < r.columnCount() && coluna < 0; ++c)
            if (r.columnName(c) == conteudo) coluna = c;
        for (int c = 0; c < r.columnCount() && coluna < 0; ++c)
            if (r.columnName(c).compare(conteudo, Qt::CaseInsensitive) == 0) coluna = c;
        if (coluna < 0)
            throw AppError(siLang_ImpressaoEtiqueta->str(QStringLiteral("Formatar")).arg(descricaoLayout()),
                           siLang_ImpressaoEtiqueta->str(QStringLiteral("CampoDesconhecido")).arg(conteudo));
        const QByteArray nome = r.columnName(coluna).toUtf8();
        // libpq quotes the name exactly as the statement returned it, so a mixed-case or unusual
        // column name reaches the outer SELECT intact; the returned buffer must be freed with
        // PQfreemem.
        char* escapado = PQescapeIdentifier(Q_SQL->database().handle(), nome.constData(), size_t(nome.size()));
        if (!escapado) throw AppError(siLang_ImpressaoEtiqueta->str(QStringLiteral("Formatar")).arg(descricaoLayout()),
                                      QString::fromUtf8(PQerrorMessage(Q_SQL->database().handle())));
        const QString identificador = QStringLiteral("LAYOUT.") + QString::fromUtf8(escapado);
        PQfreemem(escapado);
        const db::Variant formatoCampo = Q_Campos->fieldByName(QStringLiteral("FORMATO")).value();
        switch (tipoColuna(r.columnOid(coluna))) {
        // With lc_numeric set to C, to_char(1234.5, '9G999D99') gives " 1,234.50". trim drops the
        // leading sign blank and translate swaps the two marks, giving "1.234,50".
        case TipoColuna::Numero:
            // A decimal comma and a dot between thousands.
            expressao = QStringLiteral("translate(trim(to_char(") + identificador + QStringLiteral(", CAST(") + formato
                + QStringLiteral(" AS text))), '.,', ',.')");
            valores_.push_back({formato.mid(1), formatoCampo});
            break;
        // A DATE column is first cast to timestamp, so any hour fields in the format read as zero.
        case TipoColuna::DataHora:
            expressao = QStringLiteral("to_char(") + identificador
                + (r.columnOid(coluna) == DATEOID ? QStringLiteral("::timestamp") : QString()) + QStringLiteral(", CAST(")
                + formato + QStringLiteral(" AS text))");
            valores_.push_back({formato.mid(1), formatoCampo});
            break;
        case TipoColuna::Texto:
            expressao = QStringLiteral("CAST(") + identificador + QStringLiteral(" AS text)");
            break;
        // A column of any other type leaves the field out: neither a column nor a width parameter
        // is added.
        case TipoColuna::Outro:
            return;
        }
    }
    // Cut or filled with blanks to its width; nothing (null) fills the whole width.
    expressao = QStringLiteral("rpad(coalesce(") + expressao + QStringLiteral(", ''), CAST(") + largura
        + QStringLiteral(" AS integer)) AS X") + ordemRegistro;
    // rpad both pads and cuts: with TAMANHO 5, "AB" becomes "AB   " and "ABCDEFG" becomes "ABCDE".
    // Every column of one record is named X plus that record's order, so LinhasArquivo later joins
    // them into one line.
    valores_.push_back({largura.mid(1), Q_Campos->fieldByName(QStringLiteral("TAMANHO")).value()});
    // The first expression opens the SELECT; each later one is appended after a comma.
    TempSQL += (TempSQL.isEmpty() ? QStringLiteral("SELECT ") : QStringLiteral(",\n       ")) + expressao;
}

// Turns each fetched row into file lines. Consecutive columns sharing a record key are
// concatenated in column order, and each change of key starts a new line, so columns X1, X1, X2
// give two lines. Each line is trimmed at both ends, which drops the padding of a record's last
// field.
QStringList TImpressaoEtiqueta::LinhasArquivo(const QStringList& colunas, const std::vector<QStringList>& linhas)
{
    QStringList out;
    for (const QStringList& valores : linhas) {
        QString chave, linha;
        bool aberta = false;
        for (qsizetype c = 0; c < colunas.size(); ++c) {
            const QString k = chaveRegistro(colunas.at(c));
            // A row shorter than the column list contributes empty values.
            const QString texto = c < valores.size() ? valores.at(c) : QString();
            if (aberta && k == chave) {
                linha += texto;
                continue;
            }
            if (aberta) out << apara(linha);
            chave = k;
            linha = texto;
            aberta = true;
        }
        if (aberta) out << apara(linha);
    }
    return out;
}

// Encodes the lines joined and ended by CRLF; `ok` only tells whether the character set name is
// known. No lines give an empty content.
QByteArray TImpressaoEtiqueta::ConteudoArquivo(const QStringList& linhas, const QString& encoding, bool* ok)
{
    if (ok) *ok = false;
    const QByteArray nome = encoding.toLatin1();
    QStringEncoder teste(nome.constData());
    if (!teste.isValid()) return {};
    if (ok) *ok = true;
    const QString texto = linhas.isEmpty() ? QString() : linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QStringEncoder encoder(nome.constData());
    QByteArray bytes = encoder.encode(texto);
    if (!encoder.hasError()) return bytes;
    // Some character is not in the character set: each one alone, "?" for those.
    bytes.clear();
    // Each code point is encoded again alone with a fresh encoder, so one failing character cannot
    // affect the next; in ISO-8859-1, "a€b" becomes "a?b".
    const QList<uint> pontos = texto.toUcs4();
    for (uint p : pontos) {
        const char32_t c = p;
        QStringEncoder um(nome.constData());
        const QByteArray b = um.encode(QString::fromUcs4(&c, 1));
        bytes += um.hasError() ? QByteArray("?") : b;
    }
    return bytes;
}

} // namespace pcp
