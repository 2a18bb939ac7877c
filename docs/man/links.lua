-- In the HTML renderings, a page named as **veldra-NAME**(N) links to that page's HTML.
function Inlines(inlines)
  for i = #inlines - 1, 1, -1 do
    local name, after = inlines[i], inlines[i + 1]
    if name.t == "Strong" and after.t == "Str" then
      local text = pandoc.utils.stringify(name)
      local section, rest = after.text:match("^%((%d)%)(.*)$")
      if section and text:match("^veldra[%w-]*$") then
        inlines[i] = pandoc.Link({name, pandoc.Str("(" .. section .. ")")}, text .. "." .. section .. ".html")
        if rest == "" then inlines:remove(i + 1) else inlines[i + 1] = pandoc.Str(rest) end
      end
    end
  end
  return inlines
end
