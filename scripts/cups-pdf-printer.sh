#!/bin/sh
# Gives the machine a virtual printer "PDF" (CUPS with cups-pdf) for the real-print test.
# Idempotent; run as root. Starts cupsd when it is not running. PDFs land in /var/spool/cups-pdf/out.
# Without CUPS (packages missing, no root) it says so and exits 0: the print test then skips.
set -u

if ! command -v cupsd >/dev/null 2>&1 || ! command -v lpadmin >/dev/null 2>&1; then
    echo "cups-pdf-printer: CUPS is not installed; the real-print test will be skipped"
    exit 0
fi
if [ "$(id -u)" != 0 ]; then
    echo "cups-pdf-printer: not root; the real-print test will be skipped unless a PDF queue exists"
    exit 0
fi

out=/var/spool/cups-pdf/out
mkdir -p "$out"
chmod 1777 "$out"
conf=/etc/cups/cups-pdf.conf
if [ -f "$conf" ] && ! grep -q "^Out $out\$" "$conf"; then
    # One folder for every user, so the test finds the file without knowing cups-pdf's user.
    sed -i "s|^#\{0,1\}Out .*|Out $out|" "$conf"
    grep -q "^Out " "$conf" || echo "Out $out" >> "$conf"
fi

if ! lpstat -r 2>/dev/null | grep -q "is running"; then
    mkdir -p /run/cups
    cupsd || { echo "cups-pdf-printer: cupsd would not start; the real-print test will be skipped"; exit 0; }
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        lpstat -r 2>/dev/null | grep -q "is running" && break
        sleep 0.5
    done
fi

if ! lpstat -p PDF >/dev/null 2>&1; then
    ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF_opt.ppd/ {print $1; exit}')
    [ -n "$ppd" ] || ppd=$(lpinfo -m 2>/dev/null | awk '/CUPS-PDF/ {print $1; exit}')
    if [ -z "$ppd" ]; then
        echo "cups-pdf-printer: no cups-pdf PPD found; the real-print test will be skipped"
        exit 0
    fi
    lpadmin -p PDF -v cups-pdf:/ -m "$ppd" -E || exit 0
fi
cupsenable PDF 2>/dev/null
cupsaccept PDF 2>/dev/null
echo "cups-pdf-printer: queue PDF ready, output in $out"
