#!/usr/bin/env bash
exec "$(dirname "$0")/../table-build-tests.sh"
