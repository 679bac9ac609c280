-- Directory database: who may sign in, and where each agent's company server is.
-- The sign-in runs:
--   SELECT ip, M.scode, company FROM manager M LEFT OUTER JOIN server S
--     ON S.scode=M.scode WHERE user='..' AND password='..'
-- so ip and company live only in server, and user/password compare exactly
-- (binary, no trailing-space padding): "Demo1234" or "demo1234 " is not "demo1234".

CREATE DATABASE IF NOT EXISTS zarn DEFAULT CHARACTER SET euckr COLLATE euckr_korean_ci;
USE zarn;

CREATE TABLE IF NOT EXISTS manager (
    user     VARCHAR(30) COLLATE euckr_nopad_bin NOT NULL,
    password VARCHAR(64) COLLATE euckr_nopad_bin NOT NULL,
    scode    VARCHAR(10) NOT NULL,
    name     VARCHAR(30) NOT NULL DEFAULT '',
    PRIMARY KEY (user),
    KEY ix_manager_scode (scode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- One row per company server.
CREATE TABLE IF NOT EXISTS server (
    scode   VARCHAR(10) NOT NULL,
    ip      VARCHAR(64) NOT NULL,
    company VARCHAR(60) NOT NULL DEFAULT '',
    PRIMARY KEY (scode)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;
