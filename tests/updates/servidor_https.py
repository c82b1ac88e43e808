#!/usr/bin/python3
"""HTTPS server of the update tests.

Serves the files below --raiz over TLS with the given certificate, on a free loopback port that it prints
as "PUERTO <n>" once it listens. Every request path (with its query) is appended to <raiz>/peticiones.log.
Routes:
  /api/actualizaciones/actualizaciones.php?programa=P&version=V  -> <raiz>/catalogos/P-V.json as stored
  any path holding "/eco/"                                        -> the request path itself, as text
  anything else                                                   -> the file below <raiz>/archivos, or 404
"""
import argparse
import http.server
import os
import ssl
import sys
import urllib.parse

RUTA_CATALOGO = "/api/actualizaciones/actualizaciones.php"


class Manejador(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        raiz = self.server.raiz
        with open(os.path.join(raiz, "peticiones.log"), "a", encoding="utf-8") as registro:
            registro.write(self.path + "\n")
        partes = urllib.parse.urlsplit(self.path)
        if partes.path == RUTA_CATALOGO:
            consulta = urllib.parse.parse_qs(partes.query, keep_blank_values=True)
            nombre = "%s-%s.json" % (consulta.get("programa", [""])[0], consulta.get("version", [""])[0])
            self.envia_archivo(os.path.join(raiz, "catalogos"), nombre)
        elif "/eco/" in partes.path:
            self.envia(200, self.path.encode("utf-8"))
        else:
            self.envia_archivo(os.path.join(raiz, "archivos"), urllib.parse.unquote(partes.path).lstrip("/"))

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
