-- Package PKG_HISTORICO_HORAS_TABELA_PCP: the start/stop history of an order's production in
-- olven_pcp.historico_horas_tabela_pcp.
--
-- One row is one period during which the order's production ran:
--   open row (data_fim null)  production runs now; situacao tells what runs:
--                             A entry and exit, E entry only, S exit only;
--   closed row                the period ended. A change between running states (E -> A, ...)
--                             closes the row with its own letter and opens the next one at once;
--                             a stop closes it with situacao P and the stop reason.
-- The newest row (highest id) is the order's state: open -> running, closed or none -> stopped.
-- The end of production (the list's "Encerrar") closes the open row the same way a stop does.

CREATE SCHEMA IF NOT EXISTS pkg_historico_horas_tabela_pcp;

-- The three readers below run once per row of the scheduling list: PL/pgSQL keeps their plans
-- for the session, which makes them several times cheaper per call than SQL functions.

-- Letter of the newest history row (A, E, S or P); null for an order that never started.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_historico(p_id_tabela_pcp numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_letra varchar;
BEGIN
  SELECT h.situacao INTO v_letra
    FROM olven_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY h.id_historico_horas_tabela_pcp DESC
   LIMIT 1;
  RETURN v_letra;
END $$;

-- The order's production situation: "Iniciada" while a period is open, "Finalizada" once the
-- newest period was closed, "Programada" for an order that never started.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.situacao_tabela_pcp(p_id_tabela_pcp numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_fim timestamp;
BEGIN
  SELECT h.data_fim INTO v_fim
    FROM olven_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY h.id_historico_horas_tabela_pcp DESC
   LIMIT 1;
  IF NOT FOUND THEN
    RETURN 'Programada';
  END IF;
  RETURN CASE WHEN v_fim IS NULL THEN 'Iniciada' ELSE 'Finalizada' END;
END $$;

-- When the order's production last stopped: the end of the newest period once it is closed;
-- null while production runs or when it never started.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.termino_producao(p_id_tabela_pcp numeric)
RETURNS timestamp(0)
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_fim timestamp(0);
BEGIN
  SELECT h.data_fim INTO v_fim
    FROM olven_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY h.id_historico_horas_tabela_pcp DESC
   LIMIT 1;
  RETURN v_fim;
END $$;

-- Starts or stops the order's production:
--   'E' switches the entry over (running -> stopped, stopped -> running), the exit as it was;
--   'S' switches the exit over, the entry as it was;
--   'A' starts entry and exit; 'P' stops both.
-- The open period is closed and, when something still runs, the next one opens in the new
-- state. When everything stops, the closed period keeps the stop reason (p_motivo_parada). The
-- order's ativa_entrada and ativa_saida follow the new state. Refuses an unknown order, an
-- unknown letter, 'A' on a running and 'P' on a stopped order, and starting a closed or
-- cancelled order. The caller commits.
CREATE OR REPLACE FUNCTION pkg_historico_horas_tabela_pcp.ativa_desativa(
  p_id_tabela_pcp numeric, p_motivo_parada varchar, p_situacao varchar)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_ordem       record;
  v_aberto_id   numeric;
  v_aberto_sit  varchar;
  v_aberto_fim  timestamp;
  v_letra       varchar;
  v_entrada     boolean := false;
  v_saida       boolean := false;
  v_nova_ent    boolean;
  v_nova_sai    boolean;
  v_nova_letra  varchar;
  v_agora       timestamp(0) := localtimestamp(0);
  v_usuario     varchar(30) := btrim(session_user::text);
BEGIN
  v_letra := upper(btrim(coalesce(p_situacao, '')));
  IF v_letra NOT IN ('E', 'S', 'A', 'P') THEN
    PERFORM pkg_erro.raise_error('HISTORICO_SITUACAO_INVALIDA',
      format('Situação inválida para o histórico de produção: "%s" (use E, S, A ou P).', coalesce(p_situacao, '')));
  END IF;

  -- One change of an order's history at a time.
  SELECT t.id_tabela_pcp, t.situacao, t.data_fechamento INTO v_ordem
    FROM olven_pcp.tabela_pcp t
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
     FOR UPDATE;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('HISTORICO_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;

  SELECT h.id_historico_horas_tabela_pcp, h.situacao, h.data_fim INTO v_aberto_id, v_aberto_sit, v_aberto_fim
    FROM olven_pcp.historico_horas_tabela_pcp h
   WHERE h.id_tabela_pcp = p_id_tabela_pcp
   ORDER BY h.id_historico_horas_tabela_pcp DESC
   LIMIT 1;
  IF v_aberto_id IS NOT NULL AND v_aberto_fim IS NULL THEN
    v_entrada := v_aberto_sit IN ('A', 'E');
    v_saida := v_aberto_sit IN ('A', 'S');
  ELSE
    v_aberto_id := NULL;
  END IF;

  CASE v_letra
    WHEN 'E' THEN v_nova_ent := NOT v_entrada; v_nova_sai := v_saida;
    WHEN 'S' THEN v_nova_ent := v_entrada;     v_nova_sai := NOT v_saida;
    WHEN 'A' THEN v_nova_ent := true;          v_nova_sai := true;
    ELSE          v_nova_ent := false;         v_nova_sai := false;
  END CASE;

  IF v_nova_ent = v_entrada AND v_nova_sai = v_saida THEN
    IF v_letra = 'A' THEN
      PERFORM pkg_erro.raise_error('HISTORICO_JA_ATIVA',
        format('A produção da Ordem de Produção %s já está ativa.', p_id_tabela_pcp));
    END IF;
    PERFORM pkg_erro.raise_error('HISTORICO_JA_PARADA',
      format('A produção da Ordem de Produção %s não está ativa.', p_id_tabela_pcp));
  END IF;

  IF (v_nova_ent AND NOT v_entrada) OR (v_nova_sai AND NOT v_saida) THEN
    IF v_ordem.data_fechamento IS NOT NULL THEN
      PERFORM pkg_erro.raise_error('HISTORICO_ORDEM_FECHADA',
        format('A Ordem de Produção %s está fechada: a produção não pode ser ativada.', p_id_tabela_pcp));
    END IF;
    IF v_ordem.situacao = 'X' THEN
      PERFORM pkg_erro.raise_error('HISTORICO_ORDEM_CANCELADA',
        format('A Ordem de Produção %s está cancelada: a produção não pode ser ativada.', p_id_tabela_pcp));
    END IF;
  END IF;

  v_nova_letra := CASE WHEN v_nova_ent AND v_nova_sai THEN 'A'
                       WHEN v_nova_ent THEN 'E'
                       WHEN v_nova_sai THEN 'S' END;

  IF v_aberto_id IS NOT NULL THEN
    UPDATE olven_pcp.historico_horas_tabela_pcp
       SET data_fim = v_agora,
           usuario_fim = v_usuario,
           situacao = CASE WHEN v_nova_letra IS NULL THEN 'P' ELSE situacao END,
           motivo_parada = CASE WHEN v_nova_letra IS NULL THEN nullif(btrim(p_motivo_parada), '') ELSE motivo_parada END
     WHERE id_historico_horas_tabela_pcp = v_aberto_id;
  END IF;

  IF v_nova_letra IS NOT NULL THEN
    INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, data_inicio, usuario_inicio, situacao)
    VALUES (p_id_tabela_pcp, v_agora, v_usuario, v_nova_letra);
  END IF;

  UPDATE olven_pcp.tabela_pcp
     SET ativa_entrada = CASE WHEN v_nova_ent THEN 1 ELSE 0 END,
         ativa_saida = CASE WHEN v_nova_sai THEN 1 ELSE 0 END
   WHERE id_tabela_pcp = p_id_tabela_pcp;
END $$;
