#!/usr/bin/python3
"""HTTPS server of the update tests.

Serves the files below --raiz over TLS with the given certificate, on a free loopback port that it prints
as "PUERTO <n>" once it listens. Every request path (with its query) is appended to <raiz>/peticiones.log.
Routes:
  /api/actualizaciones/actualizaciones.php?programa=P&version=V  -> <raiz>/catalogos/P-V.json as stored
  any path holding "/eco/"                                        -> the request path itself, as text
  anything else                                                   -> the file below <raiz>/archivos, or 404
Hostile behaviours, for a path "/hostil/<modo>/<n>...", a catalogue whose programa is "hostil-<modo>", or a
catalogue P-V whose file <raiz>/catalogos/P-V.hostil holds <modo>:
  goteo   announces n bytes (100 by default) and sends one byte every half second
  sinfin  sends zeros without end and without announcing a length
  enorme  announces 5 GB and sends zeros
  corto   announces n bytes (100000 by default) and closes the connection after half of them
  mudo    accepts the request and never answers
"""
import argparse
import http.server
import os
import ssl
import sys
import time
import urllib.parse

RUTA_CATALOGO = "/api/actualizaciones/actualizaciones.php"


class Manejador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        raiz = self.server.raiz
        with open(os.path.join(raiz, "peticiones.log"), "a", encoding="utf-8") as registro:
            registro.write(self.path + "\n")
        partes = urllib.parse.urlsplit(self.path)
        consulta = urllib.parse.parse_qs(partes.query, keep_blank_values=True)
        programa = consulta.get("programa", [""])[0]
        if partes.path.startswith("/hostil/"):
            trozos = partes.path.split("/")
            self.hostil(trozos[2], int(trozos[3]) if len(trozos) > 3 and trozos[3].isdigit() else None)
        elif partes.path == RUTA_CATALOGO and programa.startswith("hostil-"):
            self.hostil(programa[len("hostil-"):], None)
        elif partes.path == RUTA_CATALOGO and os.path.isfile(self.catalogo(raiz, consulta, ".hostil")):
            with open(self.catalogo(raiz, consulta, ".hostil"), encoding="utf-8") as modo:
                self.hostil(modo.read().strip(), None)
        elif partes.path == RUTA_CATALOGO:
            nombre = "%s-%s.json" % (consulta.get("programa", [""])[0], consulta.get("version", [""])[0])
            self.envia_archivo(os.path.join(raiz, "catalogos"), nombre)
        elif "/eco/" in partes.path:
            self.envia(200, self.path.encode("utf-8"))
        else:
            self.envia_archivo(os.path.join(raiz, "archivos"), urllib.parse.unquote(partes.path).lstrip("/"))

    @staticmethod
    def catalogo(raiz, consulta, extension):
        nombre = "%s-%s%s" % (consulta.get("programa", [""])[0], consulta.get("version", [""])[0], extension)
        return os.path.join(raiz, "catalogos", os.path.basename(nombre))

    def hostil(self, modo, cantidad):
        try:
            if modo == "mudo":
                time.sleep(3600)
                return
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            if modo == "goteo":
                total = cantidad or 100
                self.send_header("Content-Length", str(total))
                self.end_headers()
                for _ in range(total):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(0.5)
            elif modo == "sinfin":
                self.send_header("Connection", "close")
                self.end_headers()
                self.close_connection = True
                while True:
                    self.wfile.write(bytes(64 * 1024))
            elif modo == "enorme":
                self.send_header("Content-Length", str(5 * 1024 ** 3))
                self.end_headers()
                while True:
                    self.wfile.write(bytes(64 * 1024))
            elif modo == "corto":
                total = cantidad or 100000
                self.send_header("Content-Length", str(total))
                self.end_headers()
                self.wfile.write(bytes(total // 2))
                self.wfile.flush()
                self.close_connection = True
        except (BrokenPipeError, ConnectionResetError, OSError):
            self.close_connection = True

    def envia_archivo(self, carpeta, relativo):
        carpeta = os.path.realpath(carpeta)
        ruta = os.path.realpath(os.path.join(carpeta, relativo))
        if not ruta.startswith(carpeta + os.sep) or not os.path.isfile(ruta):
            self.envia(404, b"no encontrado")
            return
        with open(ruta, "rb") as archivo:
            self.envia(200, archivo.read())

    def envia(self, estado, cuerpo):
        self.send_response(estado)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(cuerpo)))
        self.end_headers()
        # In pieces, so that a client sees the transfer progress.
        for inicio in range(0, len(cuerpo), 64 * 1024):
            self.wfile.write(cuerpo[inicio:inicio + 64 * 1024])
            self.wfile.flush()

    def log_message(self, formato, *argumentos):
        pass


def main():
    argumentos = argparse.ArgumentParser()
    argumentos.add_argument("--certificado", required=True)
    argumentos.add_argument("--clave", required=True)
    argumentos.add_argument("--raiz", required=True)
    opciones = argumentos.parse_args()

    servidor = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Manejador)
    servidor.daemon_threads = True
    servidor.raiz = opciones.raiz
    contexto = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    contexto.load_cert_chain(opciones.certificado, opciones.clave)
    servidor.socket = contexto.wrap_socket(servidor.socket, server_side=True)
    print("PUERTO %d" % servidor.server_address[1], flush=True)
    try:
        servidor.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
