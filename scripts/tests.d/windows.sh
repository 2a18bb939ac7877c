#!/usr/bin/env bash
exec "$(dirname "$0")/../windows-tests.sh"
