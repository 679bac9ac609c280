-- Company database: call history, incoming calls and messages, result names,
-- and the agent's contact book. All text is EUC-KR.

CREATE DATABASE IF NOT EXISTS zarndata DEFAULT CHARACTER SET euckr COLLATE euckr_korean_ci;
USE zarndata;

-- One row per outgoing call; for a number, the largest Id is its latest call.
CREATE TABLE IF NOT EXISTS called (
    Id       INT NOT NULL AUTO_INCREMENT,
    ucode    VARCHAR(20) NOT NULL DEFAULT '',
    date     DATE NOT NULL,
    time     TIME NOT NULL,
    number   VARCHAR(20) NOT NULL DEFAULT '',
    calltime INT NOT NULL DEFAULT 0,
    recfile  VARCHAR(120) NOT NULL DEFAULT '',
    result   INT NOT NULL DEFAULT 0,
    note     TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (Id),
    -- the latest call of a number (incoming views look it up for every row)
    KEY ix_called_number_id (number, Id),
    -- an agent's calls of a period
    KEY ix_called_ucode_date (ucode, date)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- Result numbers 1 to 6 and their display names.
CREATE TABLE IF NOT EXISTS result (
    Id   INT NOT NULL,
    item VARCHAR(50) NOT NULL DEFAULT '',
    PRIMARY KEY (Id)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- One row per incoming call.
CREATE TABLE IF NOT EXISTS ring (
    Id     INT NOT NULL AUTO_INCREMENT,
    ucode  VARCHAR(20) NOT NULL DEFAULT '',
    date   DATE NOT NULL,
    time   TIME NOT NULL,
    number VARCHAR(20) NOT NULL DEFAULT '',
    PRIMARY KEY (Id),
    KEY ix_ring_ucode_date (ucode, date),
    -- a number's incoming calls (the number history window)
    KEY ix_ring_number (number)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- One row per incoming text message; done = 1 once confirmed.
CREATE TABLE IF NOT EXISTS sms (
    Id      INT NOT NULL AUTO_INCREMENT,
    ucode   VARCHAR(20) NOT NULL DEFAULT '',
    date    DATE NOT NULL,
    time    TIME NOT NULL,
    number  VARCHAR(20) NOT NULL DEFAULT '',
    content TEXT NOT NULL DEFAULT '',
    done    TINYINT NOT NULL DEFAULT 0,
    PRIMARY KEY (Id),
    KEY ix_sms_ucode_date (ucode, date),
    -- a number's incoming messages (the number history window)
    KEY ix_sms_number (number)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- The contact book. grName copies a group name by value; no key links it.
CREATE TABLE IF NOT EXISTS phone (
    Id      INT NOT NULL AUTO_INCREMENT,
    number  VARCHAR(20) NOT NULL DEFAULT '',
    name    VARCHAR(50) NOT NULL DEFAULT '',
    grName  VARCHAR(50) NOT NULL DEFAULT '',
    address VARCHAR(200) NOT NULL DEFAULT '',
    note    TEXT NOT NULL DEFAULT '',
    PRIMARY KEY (Id)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;

-- A contact book per agent (optional). Without a ucode column every agent
-- reads and writes this one shared table. A site whose agents keep their own
-- contacts adds the agent's code with an index, and the consoles then list,
-- add, change and delete only the rows of the signed-in agent (each console
-- looks for the column once per database session):
--
--   ALTER TABLE phone ADD COLUMN ucode VARCHAR(20) NOT NULL DEFAULT '' AFTER Id,
--                     ADD KEY ix_phone_ucode_id (ucode, Id);
--
-- The existing contacts have no owner yet (ucode ''), and no console shows
-- them. Give each one to the agent who called its number last:
--
--   UPDATE phone P SET ucode = (SELECT C.ucode FROM called C WHERE C.number = P.number
--                               ORDER BY C.Id DESC LIMIT 1)
--    WHERE P.ucode = '' AND EXISTS (SELECT 1 FROM called C WHERE C.number = P.number);
--
-- and what is left either to one agent (UPDATE phone SET ucode = 'G0001' WHERE
-- ucode = '';) or to every agent who has calls, as a copy each:
--
--   INSERT INTO phone (ucode, number, name, grName, address, note)
--   SELECT A.ucode, P.number, P.name, P.grName, P.address, P.note
--     FROM phone P JOIN (SELECT DISTINCT ucode FROM called WHERE ucode <> '') A
--    WHERE P.ucode = '';
--   DELETE FROM phone WHERE ucode = '';
--
-- Consoles still on a session opened before the ALTER write new contacts with
-- ucode ''; run the fill again once every console has signed in anew.

-- Contact groups. A name may repeat; deleting a group deletes every row of it.
CREATE TABLE IF NOT EXISTS grPhone (
    grname VARCHAR(50) NOT NULL,
    KEY ix_grphone_grname (grname)
) ENGINE=InnoDB DEFAULT CHARSET=euckr;
