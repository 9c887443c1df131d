-- Demo plant: companies and the demo planner. Runs in one transaction (pcp-db seed-demo).
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf, sif, cidade) VALUES
  (1, 'Frigorífico Vale Verde Ltda', 'Vale Verde', '12.345.678/0001-90', 'MT', '1234', 'Rondonópolis'),
  (2, 'Vale Verde Industrializados S/A', 'Vale Verde Ind.', '12.345.678/0002-71', 'GO', '4321', 'Rio Verde')
ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO olven.config_olven (id_config_olven, ativa_log_auditoria) VALUES (1, 0)
ON CONFLICT (id_config_olven) DO NOTHING;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'PLANEJADOR') THEN
    CREATE ROLE "PLANEJADOR" LOGIN IN ROLE olven_user;
  END IF;
END $$;

INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES ('PLANEJADOR', 1)
ON CONFLICT DO NOTHING;
