CREATE TABLE IF NOT EXISTS Estaciones (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  Nombre VARCHAR(50) NOT NULL DEFAULT '',
  CabinaIP VARCHAR(50) NOT NULL DEFAULT '',
  RutaGrabex VARCHAR(200) NOT NULL DEFAULT '',
  RutaGuardar VARCHAR(200) NOT NULL DEFAULT '',
  RutaAudios VARCHAR(200) NOT NULL DEFAULT '',
  NombreLegal VARCHAR(200) NOT NULL DEFAULT '',
  Siglas VARCHAR(200) NOT NULL DEFAULT '',
  Frecuencia VARCHAR(200) NOT NULL DEFAULT '',
  Domicilio VARCHAR(200) NOT NULL DEFAULT '',
  ZonaHoraria VARCHAR(200) NOT NULL DEFAULT '',
  Extra TEXT NOT NULL DEFAULT '',
  Borrado INTEGER NOT NULL DEFAULT 0,
  TS DATETIME
);

-- The spot library: each row one version of a key's own audio, for one Estación (EstacionID) or for all
-- (NULL). Archivo is the copy's name in the library folder beside Config.db (named by its SHA-256, so a
-- changed original never changes it); Original where it was copied from; Desde and Hasta the optional
-- validity ('YYYY-MM-DD', both days included).
CREATE TABLE IF NOT EXISTS BibliotecaSpots (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  EstacionID INTEGER,
  Clave VARCHAR(50) NOT NULL,
  Version VARCHAR(100) NOT NULL DEFAULT '',
  Archivo VARCHAR(200) NOT NULL,
  Original VARCHAR(400) NOT NULL DEFAULT '',
  SHA256 CHAR(64) NOT NULL,
  Desde DATE,
  Hasta DATE,
  Nota TEXT NOT NULL DEFAULT '',
  Alta DATETIME
);
