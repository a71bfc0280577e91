#!/usr/bin/python3
"""Serves the web build's folder for a browser, as a host for phones should: a file that has a gzip
copy beside it (NAME.gz, made by the build) goes out compressed with its encoding to a browser
that accepts gzip (unless the copy is older than the file), with the type of the file itself (application/wasm for the game, which a
browser needs to compile it while it arrives).

    serve_web.py --bind ADDRESS --port N --directory DIR
"""
import argparse
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript',
                      '.data': 'application/octet-stream', '.svg': 'image/svg+xml'}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path) and os.path.isfile(os.path.join(path, 'index.html')):
            path = os.path.join(path, 'index.html')
        compressed = path + '.gz'
        accepts = 'gzip' in self.headers.get('Accept-Encoding', '')
        # A copy older than its file is stale: the file goes out as it is.
        if (not accepts or not os.path.isfile(compressed) or not os.path.isfile(path)
                or os.stat(compressed).st_mtime < os.stat(path).st_mtime):
            return super().send_head()
        try:
            f = open(compressed, 'rb')
        except OSError:
            return super().send_head()
        sent = os.fstat(f.fileno())
        self.send_response(200)
        self.send_header('Content-Type', self.guess_type(path))
        self.send_header('Content-Encoding', 'gzip')
        self.send_header('Content-Length', str(sent.st_size))
        self.send_header('Vary', 'Accept-Encoding')
        self.send_header('Last-Modified', self.date_time_string(sent.st_mtime))
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if not self.server.quiet:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--bind', default='127.0.0.1')
    parser.add_argument('--port', type=int, default=8080)
    parser.add_argument('--directory', required=True)
    parser.add_argument('--quiet', action='store_true', help='no line per request')
    args = parser.parse_args()
    if not os.path.isdir(args.directory):
        sys.exit(f'serve_web: {args.directory} is not a folder (build the page first)')
    handler = functools.partial(Handler, directory=args.directory)
    with http.server.ThreadingHTTPServer((args.bind, args.port), handler) as server:
        server.quiet = args.quiet
        server.serve_forever()


if __name__ == '__main__':
    main()
