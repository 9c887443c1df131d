-- Package PKG_ERRO: turns raw database errors into messages for users, and raises the
-- system's own errors in a form it can translate back.

-- Known causes of database errors and their messages for users, matched in order of `ordem`
-- against the raw text (a case-insensitive regular expression).
CREATE TABLE IF NOT EXISTS pkg_erro.mensagem_conhecida (
  ordem     integer PRIMARY KEY,
  padrao    varchar(400) NOT NULL,
  mensagem  varchar(400) NOT NULL
);
INSERT INTO pkg_erro.mensagem_conhecida (ordem, padrao, mensagem) VALUES
  (6, 'unique constraint "tabela_pcp_rem_benef_nota_uk"', 'Atenção! Esta nota já esta lançada para esta O.P! Outro usuário a lançou antes: nada foi gravado.'),
  (7, 'unique constraint "tabela_pcp_ret_benef_nota_uk"', 'Atenção! Esta nota de retorno já está lançada em uma O.P. Outro usuário a lançou antes: nada foi gravado.'),
  (10, 'duplicate key value violates unique constraint', 'Registro já cadastrado: já existe outro registro com a mesma chave.'),
  (20, 'violates foreign key constraint .* on table .* is still referenced|update or delete on table .* violates foreign key', 'O registro não pode ser excluído ou alterado porque outros registros dependem dele.'),
  (30, 'violates foreign key constraint', 'Referência inválida: o registro relacionado não existe.'),
  (40, 'violates not-null constraint', 'Campo obrigatório não informado.'),
  (50, 'violates check constraint', 'Valor inválido para o campo.'),
  (60, 'value too long for type', 'Valor maior do que o campo permite.'),
  (70, 'numeric field overflow', 'Valor numérico maior do que o campo permite.'),
  (80, 'deadlock detected', 'Conflito com outro usuário (deadlock). Tente novamente.'),
  (90, 'could not obtain lock|canceling statement due to lock timeout', 'Registro bloqueado por outro usuário. Tente novamente em instantes.'),
  (100, 'division by zero', 'Divisão por zero.'),
  (110, 'permission denied', 'Usuário sem permissão para esta operação.'),
  (120, 'invalid input syntax', 'Valor em formato inválido.'),
  (130, 'server closed the connection|no connection to the server|connection to server .* failed', 'Conexão com o banco de dados perdida.'),
  (140, 'was changed or deleted by another user since it was read', 'O registro foi alterado ou excluído por outro usuário depois de lido: nada foi gravado. Feche a tela e abra o registro novamente.')
ON CONFLICT (ordem) DO UPDATE SET padrao = excluded.padrao, mensagem = excluded.mensagem;

-- Raises an error of the system: the message is the text for users, the detail its code.
CREATE OR REPLACE FUNCTION pkg_erro.raise_error(codigo text, mensagem text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = mensagem, DETAIL = codigo;
END $$;

-- The message for users of a raw error text: a known cause gives its message; otherwise the
-- primary message without the "ERROR:" prefix, the Oracle-style code and the routine context.
CREATE OR REPLACE FUNCTION pkg_erro.mensagem_erro(erro text) RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  linha text;
  conhecida varchar;
BEGIN
  IF erro IS NULL OR btrim(erro) = '' THEN
    RETURN NULL;
  END IF;
  SELECT m.mensagem INTO conhecida FROM pkg_erro.mensagem_conhecida m
   WHERE erro ~* m.padrao ORDER BY m.ordem LIMIT 1;
  IF conhecida IS NOT NULL THEN
    RETURN conhecida;
  END IF;
  linha := split_part(btrim(erro, E' \r\n'), E'\n', 1);
  linha := regexp_replace(linha, '^\s*(ERROR|ERRO|FATAL|PANIC)\s*:\s*', '', 'i');
  linha := regexp_replace(linha, '^\s*[A-Z0-9]{5}\s*:\s*', '');
  linha := regexp_replace(linha, '^\s*ORA-[0-9]+\s*:\s*', '', 'i');
  RETURN btrim(linha);
END $$;
