// SPDX-License-Identifier: MIT
// The assembly's identity; bindings/check_layout.py holds the version to include/veldra/version.h.
using System.Reflection;
using System.Runtime.Versioning;

[assembly: AssemblyTitle("Veldra")]
[assembly: AssemblyDescription("Golf ball flight for simulators: the Veldra library's .NET binding")]
[assembly: AssemblyCompany("The Veldra developers")]
[assembly: AssemblyProduct("Veldra")]
[assembly: AssemblyCopyright("Copyright (c) 2026 The Veldra developers. MIT licence")]
[assembly: AssemblyVersion("2.0.0.0")]
[assembly: AssemblyFileVersion("2.0.0.0")]
[assembly: AssemblyInformationalVersion("2.0.0")]
[assembly: TargetFramework(".NETFramework,Version=v4.7.2", FrameworkDisplayName = ".NET Framework 4.7.2")]
