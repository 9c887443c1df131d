-- Free-standing routines of the OLVEN schema.

-- Oracle's ADD_MONTHS: from the last day of a month, or when the target month is shorter,
-- the result is the last day of the target month; the time of day is kept.
CREATE OR REPLACE FUNCTION olven.add_months(d timestamp, n numeric) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  months integer;
  first_day timestamp;
BEGIN
  IF d IS NULL OR n IS NULL THEN
    RETURN NULL;
  END IF;
  months := trunc(n);
  first_day := date_trunc('month', d);
  IF d::date = (first_day + interval '1 month' - interval '1 day')::date THEN
    RETURN first_day + (months + 1) * interval '1 month' - interval '1 day' + (d - date_trunc('day', d));
  END IF;
  RETURN d + months * interval '1 month';   -- PostgreSQL keeps the day or clamps to the month end
END $$;

-- Session formats: ISO date output (read by the module), day-month-year input as users type it.
CREATE OR REPLACE FUNCTION olven.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('intervalstyle', 'postgres', false);
END $$;

-- Hours between two moments (a null end counts as now).
CREATE OR REPLACE FUNCTION olven.horas(inicio timestamp, fim timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round((extract(epoch FROM (coalesce(fim, localtimestamp(0)) - coalesce(inicio, localtimestamp(0)))) / 3600)::numeric, 6)
$$;

-- Days (with fraction) between two moments (a null end counts as now).
CREATE OR REPLACE FUNCTION olven.diferenca_data_hora(inicio timestamp, fim timestamp) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT round((extract(epoch FROM (coalesce(fim, localtimestamp(0)) - coalesce(inicio, localtimestamp(0)))) / 86400)::numeric, 8)
$$;

-- Hours as a number to "HH:MI" (1.5 gives "01:30"; negatives keep their sign).
CREATE OR REPLACE FUNCTION olven.transforma_numero_hora(horas numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN horas IS NULL THEN NULL ELSE
    CASE WHEN horas < 0 THEN '-' ELSE '' END
    || lpad((floor(round(abs(horas) * 60) / 60))::text, 2, '0') || ':'
    || lpad((round(abs(horas) * 60)::bigint % 60)::text, 2, '0') END
$$;

-- Minutes to "HH:MI".
CREATE OR REPLACE FUNCTION olven.transforma_hora_minuto(minutos numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT olven.transforma_numero_hora(minutos / 60)
$$;

-- Seconds to "HH:MI:SS".
CREATE OR REPLACE FUNCTION olven.transforma_hora_segundos(segundos numeric) RETURNS varchar
LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN segundos IS NULL THEN NULL ELSE
    CASE WHEN segundos < 0 THEN '-' ELSE '' END
    || lpad((floor(abs(round(segundos)) / 3600))::text, 2, '0') || ':'
    || lpad(((abs(round(segundos))::bigint % 3600) / 60)::text, 2, '0') || ':'
    || lpad((abs(round(segundos))::bigint % 60)::text, 2, '0') END
$$;

-- 1 when the session user may work with the company, else 0.
CREATE OR REPLACE FUNCTION olven.permissao_empresa(empresa numeric) RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT CASE WHEN EXISTS (SELECT 1 FROM olven.empresas_permitidas p WHERE p.codigo_empresa = empresa)
              THEN 1 ELSE 0 END::numeric
$$;
