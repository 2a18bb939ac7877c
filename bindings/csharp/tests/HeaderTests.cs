// The binding against include/veldra/core.h itself, so that a function, a struct member or a
// constant the header gains cannot be left out: every declared function has a Cdecl DllImport
// whose argument and return types are the C types' (a size_t as UIntPtr, a struct pointer as a
// pointer to its mirror), every struct a mirror with the same members in the same order at the
// offsets the C compiler gives them, every numeric constant its VeldraCore twin, and every
// struct's Default the library's fill of that kind at the mirror's size.
using System;
using System.Collections.Generic;
using System.Globalization;
using System.IO;
using System.Reflection;
using System.Runtime.InteropServices;
using System.Text.RegularExpressions;
using Veldra;

static class HeaderTests
{
    public static void Run(string headerPath)
    {
        string text = Regex.Replace(File.ReadAllText(headerPath), @"/\*.*?\*/", " ", RegexOptions.Singleline);
        Functions(text);
        Callbacks(text);
        Structs(text);
        Constants(text);
        Defaults(text);
    }

    // veldra_shot_input -> ShotInput; the error's mirror is VeldraError (beside VeldraException).
    static string Pascal(string snake)
    {
        var result = new System.Text.StringBuilder();
        foreach (string part in snake.Split('_'))
            if (part.Length > 0) result.Append(char.ToUpperInvariant(part[0])).Append(part.Substring(1));
        return result.ToString();
    }

    static Type Mirror(string cStruct)
    {
        string name = cStruct == "veldra_error" ? "VeldraError" : Pascal(cStruct.Substring("veldra_".Length));
        return typeof(VeldraCore).Assembly.GetType("Veldra." + name);
    }

    static readonly Dictionary<string, Type> Scalars = new Dictionary<string, Type>
    {
        { "uint32_t", typeof(uint) }, { "int", typeof(int) }, { "int32_t", typeof(int) },
        { "unsigned", typeof(uint) }, { "double", typeof(double) }, { "float", typeof(float) },
        { "size_t", typeof(UIntPtr) }, { "int64_t", typeof(long) }, { "char", typeof(byte) },
        { "void", typeof(void) },  // a callback's result
    };

    // The C# types a C argument or return type may be bound as (null: the type is unknown).
    static Type[] Bindings(string cType, bool isReturn)
    {
        string type = Regex.Replace(cType.Replace("const", " "), @"\s+", " ").Trim();
        int stars = 0;
        while (type.EndsWith("*")) { ++stars; type = type.Substring(0, type.Length - 1).Trim(); }
        if (stars == 0)
        {
            Type scalar;
            if (Scalars.TryGetValue(type, out scalar)) return new[] { scalar };
            Type byValue = type.StartsWith("veldra_") ? Mirror(type) : null;
            return byValue == null ? null : new[] { byValue };
        }
        if (stars > 1) return null;
        // Opaque or untyped memory, and the library's static texts, are addresses.
        if (type == "void" || type == "veldra_table") return new[] { typeof(IntPtr) };
        if (type == "char")
            return isReturn ? new[] { typeof(IntPtr) }
                            : cType.Contains("const") ? new[] { typeof(string), typeof(byte*) } : new[] { typeof(byte*) };
        Type element;
        if (!Scalars.TryGetValue(type, out element)) element = type.StartsWith("veldra_") ? Mirror(type) : null;
        return element == null ? null : new[] { element.MakePointerType() };
    }

    static void Functions(string header)
    {
        var bound = new Dictionary<string, MethodInfo>();
        foreach (MethodInfo method in typeof(VeldraCore.Native).GetMethods(BindingFlags.Public | BindingFlags.Static))
        {
            var import = (DllImportAttribute)Attribute.GetCustomAttribute(method, typeof(DllImportAttribute));
            if (import == null) continue;
            string entry = string.IsNullOrEmpty(import.EntryPoint) ? method.Name : import.EntryPoint;
            Expect.True(import.CallingConvention == CallingConvention.Cdecl, entry + ": calling convention " + import.CallingConvention);
            Expect.True(import.Value == "veldra", entry + ": bound to library " + import.Value);
            Expect.True(!bound.ContainsKey(entry), entry + ": bound twice");
            bound[entry] = method;
        }

        var declared = new HashSet<string>();
        var declarations = new Regex(@"VELDRA_CORE_API\s+([^;#{}()]+?)\s*VELDRA_CORE_CALL\s+(veldra_\w+)\s*\(([^)]*)\)\s*;");
        foreach (Match m in declarations.Matches(header))
        {
            string name = m.Groups[2].Value;
            declared.Add(name);
            MethodInfo method;
            if (!bound.TryGetValue(name, out method))
            {
                Expect.True(false, name + ": declared in core.h, no DllImport in VeldraCore.Native");
                continue;
            }
            Type[] returns = Bindings(m.Groups[1].Value, true);
            Expect.True(returns != null && Array.IndexOf(returns, method.ReturnType) >= 0,
                        name + ": returns " + m.Groups[1].Value.Trim() + ", bound as " + method.ReturnType);
            var parameters = new List<string>();
            foreach (string p in m.Groups[3].Value.Split(','))
                if (p.Trim() != "void" && p.Trim() != "") parameters.Add(p.Trim());
            ParameterInfo[] managed = method.GetParameters();
            if (managed.Length != parameters.Count)
            {
                Expect.True(false, name + ": " + parameters.Count + " arguments in core.h, " + managed.Length + " bound");
                continue;
            }
            for (int i = 0; i < managed.Length; ++i)
            {
                // "const veldra_launch *launch", "char hash[VELDRA_TABLE_HASH_CHARS]", "int status"
                Match declarator = Regex.Match(parameters[i], @"^(.*?)(\w+)\s*(\[[^\]]*\])?$");
                string cType = declarator.Groups[1].Value + (declarator.Groups[3].Success ? "*" : "");
                Type[] accepted = Bindings(cType, false);
                Expect.True(accepted != null && Array.IndexOf(accepted, managed[i].ParameterType) >= 0,
                            name + " argument " + (i + 1) + ": " + parameters[i] + ", bound as " + managed[i].ParameterType);
            }
        }
        // Every declaration opens a line: none may slip past the pattern above.
        int lines = Regex.Matches(header, @"^VELDRA_CORE_API ", RegexOptions.Multiline).Count;
        Expect.True(lines > 0 && declared.Count == lines, "core.h declarations read: " + declared.Count + " of " + lines);
        foreach (string entry in bound.Keys)
            Expect.True(declared.Contains(entry), entry + ": bound, but core.h declares no such function");
    }

    // The callback types the library calls (not the _fn pointers of run-time loading).
    static readonly Regex CallbackTypedef = new Regex(@"typedef\s+([^;()]+?)\s*\(\s*VELDRA_CORE_CALL\s*\*\s*(veldra_\w+)\)\s*\(([^)]*)\)\s*;");

    static HashSet<string> CallbackNames(string header)
    {
        var names = new HashSet<string>();
        foreach (Match m in CallbackTypedef.Matches(header))
            if (!m.Groups[2].Value.EndsWith("_fn")) names.Add(m.Groups[2].Value);
        return names;
    }

    // Each callback type has a delegate of its name whose pointer the library may call: the C
    // calling convention and the header's argument types, or the host's stack breaks.
    static void Callbacks(string header)
    {
        int found = 0;
        foreach (Match m in CallbackTypedef.Matches(header))
        {
            string name = m.Groups[2].Value;
            if (name.EndsWith("_fn")) continue;
            ++found;
            Type mirror = Mirror(name);
            if (mirror == null || !typeof(Delegate).IsAssignableFrom(mirror)) { Expect.True(false, name + ": no delegate mirror"); continue; }
            var convention = (UnmanagedFunctionPointerAttribute)Attribute.GetCustomAttribute(mirror, typeof(UnmanagedFunctionPointerAttribute));
            Expect.True(convention != null && convention.CallingConvention == CallingConvention.Cdecl, name + ": " + mirror.Name + " is not Cdecl");
            MethodInfo invoke = mirror.GetMethod("Invoke");
            Type[] returns = Bindings(m.Groups[1].Value, true);
            Expect.True(returns != null && Array.IndexOf(returns, invoke.ReturnType) >= 0, name + ": returns " + invoke.ReturnType);
            string[] parameters = m.Groups[3].Value.Split(',');
            ParameterInfo[] managed = invoke.GetParameters();
            Expect.Equal(managed.Length, parameters.Length, name + ": arguments");
            for (int i = 0; i < Math.Min(managed.Length, parameters.Length); ++i)
            {
                Match declarator = Regex.Match(parameters[i].Trim(), @"^(.*?)(\w+)$");
                Type[] accepted = Bindings(declarator.Groups[1].Value, false);
                Expect.True(accepted != null && Array.IndexOf(accepted, managed[i].ParameterType) >= 0,
                            name + " argument " + (i + 1) + ": " + parameters[i].Trim() + ", bound as " + managed[i].ParameterType);
            }
        }
        Expect.True(found > 0, "no callback type found in core.h");
    }

    // Natural alignment, as the header's compilers lay out its structs on every platform the
    // package ships for.
    sealed class CLayout { public int Size, Align; }

    static CLayout Scalar(int size) { return new CLayout { Size = size, Align = size }; }

    static void Structs(string header)
    {
        var layouts = new Dictionary<string, CLayout>();
        HashSet<string> callbacks = CallbackNames(header);
        int checkedStructs = 0;
        foreach (Match s in Regex.Matches(header, @"typedef struct (veldra_\w+) \{(.*?)\} \1;", RegexOptions.Singleline))
        {
            string cName = s.Groups[1].Value;
            Type mirror = Mirror(cName);
            if (mirror == null)
            {
                Expect.True(false, cName + ": no mirror struct");
                continue;
            }
            Expect.True(mirror.IsValueType && mirror.IsLayoutSequential, cName + ": " + mirror + " is a sequential struct");
            FieldInfo[] fields = mirror.GetFields(BindingFlags.Public | BindingFlags.NonPublic | BindingFlags.Instance);
            Array.Sort(fields, (a, b) => Marshal.OffsetOf(mirror, a.Name).ToInt64().CompareTo(Marshal.OffsetOf(mirror, b.Name).ToInt64()));
            int offset = 0, align = 1, index = 0;
            foreach (string declaration in s.Groups[2].Value.Split(';'))
            {
                Match d = Regex.Match(declaration.Trim(), @"^(?:const\s+)?(\w+)\s+(.*)$", RegexOptions.Singleline);
                if (!d.Success) continue;
                string cType = d.Groups[1].Value;
                foreach (string raw in d.Groups[2].Value.Split(','))
                {
                    Match v = Regex.Match(raw.Trim(), @"^(\*?)\s*(\w+)(?:\[(\d+)\])?$");
                    string member = v.Groups[2].Value;
                    // A callback member is a function pointer: an address.
                    bool pointer = v.Groups[1].Value == "*" || callbacks.Contains(cType);
                    int count = v.Groups[3].Success ? int.Parse(v.Groups[3].Value) : 0;
                    CLayout layout = pointer ? Scalar(IntPtr.Size)
                                   : layouts.ContainsKey(cType) ? layouts[cType]
                                   : Scalar(cType == "double" ? 8 : cType == "char" ? 1 : 4);
                    offset = (offset + layout.Align - 1) / layout.Align * layout.Align;
                    align = Math.Max(align, layout.Align);
                    string where = cName + "." + member;
                    if (index >= fields.Length)
                    {
                        Expect.True(false, where + ": no field in " + mirror.Name);
                        continue;
                    }
                    FieldInfo field = fields[index++];
                    Expect.Equal(field.Name, Pascal(member), where + " mirrored as");
                    Expect.Equal(Marshal.OffsetOf(mirror, field.Name).ToInt32(), offset, where + " offset");
                    var buffer = (System.Runtime.CompilerServices.FixedBufferAttribute)
                        Attribute.GetCustomAttribute(field, typeof(System.Runtime.CompilerServices.FixedBufferAttribute));
                    Type expected = pointer ? typeof(IntPtr) : Scalars.ContainsKey(cType) ? Scalars[cType] : Mirror(cType);
                    if (count > 0)
                        Expect.True(buffer != null && buffer.ElementType == expected && buffer.Length == count,
                                    where + ": a fixed buffer of " + count + " " + expected);
                    else
                        Expect.Equal(field.FieldType, expected, where + " type");
                    offset += layout.Size * Math.Max(count, 1);
                }
            }
            Expect.Equal(fields.Length, index, cName + ": fields of " + mirror.Name);
            int size = (offset + align - 1) / align * align;
            layouts[cName] = new CLayout { Size = size, Align = align };
            Expect.Equal(Marshal.SizeOf(mirror), size, cName + ": size of " + mirror.Name);
            ++checkedStructs;
        }
        int typedefs = Regex.Matches(header, @"^typedef struct veldra_\w+ \{", RegexOptions.Multiline).Count;
        Expect.True(typedefs > 0 && checkedStructs == typedefs, "core.h structs read: " + checkedStructs + " of " + typedefs);
    }

    static void Constants(string header)
    {
        var fields = new Dictionary<string, FieldInfo>();
        foreach (FieldInfo f in typeof(VeldraCore).GetFields(BindingFlags.Public | BindingFlags.Static))
            if (f.IsLiteral) fields[f.Name] = f;
        int found = 0;
        foreach (Match m in Regex.Matches(header, @"^#define (VELDRA_\w+)[ \t]+(\S+)[ \t]*$", RegexOptions.Multiline))
        {
            string name = Pascal(m.Groups[1].Value.Substring("VELDRA_".Length).ToLowerInvariant());
            string value = m.Groups[2].Value;
            double expected;
            if (Regex.IsMatch(value, @"^[0-9.]+u?$"))
                expected = double.Parse(value.TrimEnd('u'), CultureInfo.InvariantCulture);
            else if (Regex.IsMatch(value, @"^VELDRA_\w+$"))
            {
                // Another header's constant (the block's): VeldraLibrary keeps it.
                FieldInfo other = typeof(VeldraLibrary).GetField(Pascal(value.Substring("VELDRA_".Length).ToLowerInvariant()));
                if (other == null) { Expect.True(false, m.Groups[1].Value + " = " + value + ": VeldraLibrary lacks it"); continue; }
                expected = Convert.ToDouble(other.GetValue(null), CultureInfo.InvariantCulture);
            }
            else continue;  // the calling-convention and export markers
            ++found;
            FieldInfo field;
            if (!fields.TryGetValue(name, out field))
            {
                Expect.True(false, m.Groups[1].Value + " (" + value + "): no VeldraCore." + name);
                continue;
            }
            Expect.Equal(Convert.ToDouble(field.GetValue(null), CultureInfo.InvariantCulture), expected, "VeldraCore." + name);
        }
        Expect.True(found > 0, "no numeric constant found in core.h");
    }

    // Each VELDRA_DEFAULT_FUNCTION(name, VELDRA_STRUCT_KIND) of the header: the mirror of
    // veldra_name has a Default whose bytes are veldra_defaults of that kind at the mirror's
    // size, so a Default that asks for another kind or another size differs. Every kind has
    // its struct, and every struct that begins with struct_size its defaults.
    static unsafe void Defaults(string header)
    {
        var kinds = new Dictionary<string, int>();
        foreach (Match m in Regex.Matches(header, @"^#define (VELDRA_STRUCT_\w+)[ \t]+(\d+)[ \t]*$", RegexOptions.Multiline))
            kinds[m.Groups[1].Value] = int.Parse(m.Groups[2].Value, CultureInfo.InvariantCulture);
        Expect.True(kinds.Count > 0, "no VELDRA_STRUCT_* kind found in core.h");

        var paired = new HashSet<string>();
        var defaulted = new HashSet<string>();
        foreach (Match m in Regex.Matches(header, @"^VELDRA_DEFAULT_FUNCTION\((\w+),\s*(\w+)\)", RegexOptions.Multiline))
        {
            string cName = "veldra_" + m.Groups[1].Value, kindName = m.Groups[2].Value;
            defaulted.Add(cName);
            int kind;
            if (!kinds.TryGetValue(kindName, out kind)) { Expect.True(false, cName + ": kind " + kindName + " not defined"); continue; }
            Expect.True(paired.Add(kindName), kindName + ": the kind of two structs");
            Type mirror = Mirror(cName);
            PropertyInfo property = mirror == null ? null : mirror.GetProperty("Default", BindingFlags.Public | BindingFlags.Static);
            if (property == null || property.PropertyType != mirror) { Expect.True(false, cName + ": no Default on its mirror"); continue; }

            int size = Marshal.SizeOf(mirror);
            var expected = new byte[size];
            int status;
            fixed (byte* memory = expected) status = VeldraCore.Native.veldra_defaults(kind, (IntPtr)memory, new UIntPtr((uint)size));
            Expect.Equal(status, VeldraCore.Ok, cName + ": veldra_defaults(" + kindName + ", " + size + " bytes)");
            Expect.Equal(BitConverter.ToUInt32(expected, 0), (uint)size, cName + ": struct_size the library set");

            object value = property.GetValue(null);
            var actual = new byte[size];
            GCHandle pinned = GCHandle.Alloc(value, GCHandleType.Pinned);
            try { Marshal.Copy(pinned.AddrOfPinnedObject(), actual, 0, size); }
            finally { pinned.Free(); }
            int first = -1;
            for (int i = 0; i < size && first < 0; ++i)
                if (actual[i] != expected[i]) first = i;
            Expect.True(first < 0, cName + ": " + mirror.Name + ".Default unlike the library's " + kindName + " fill of " + size +
                        " bytes, from byte " + first + (first >= 0 ? " (" + actual[first] + ", expected " + expected[first] + ")" : ""));
        }
        foreach (string kindName in kinds.Keys)
            Expect.True(paired.Contains(kindName), kindName + ": no VELDRA_DEFAULT_FUNCTION of that kind");
        foreach (Match s in Regex.Matches(header, @"typedef struct (veldra_\w+) \{\s*uint32_t struct_size;", RegexOptions.Singleline))
            Expect.True(defaulted.Contains(s.Groups[1].Value), s.Groups[1].Value + ": begins with struct_size, no VELDRA_DEFAULT_FUNCTION");
    }
}
