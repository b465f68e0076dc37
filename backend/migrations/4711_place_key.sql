-- The key of a tariff destination within its plant, as the application computes it: the name
-- folded to Latin letters (Cyrillic transliterated, accents dropped, punctuation a space), its
-- parenthesised parts, trailing town word and leading settlement prefix removed, known spellings
-- replaced by their canonical form, and the canonical qualifier in parentheses appended. The
-- unique indexes of the destinations use it, so that Sofia and София are one destination.

CREATE OR REPLACE FUNCTION app.place_fold(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT btrim(regexp_replace(regexp_replace(
    translate(
      replace(replace(replace(replace(replace(replace(replace(
        translate(lower(p_text),
          'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯЍЁÁÀÂÄÉÈÊËÓÖÜÚÍ',
          'абвгдежзийклмнопрстуфхцчшщъьюяѝёáàâäéèêëóöüúí'),
        'щ', 'sht'), 'ж', 'zh'), 'ц', 'ts'), 'ч', 'ch'), 'ш', 'sh'), 'ю', 'yu'), 'я', 'ya'),
      'абвгдезийклмнопрстуфхъьѝёáàâäéèêëóöüúí',
      'abvgdeziyklmnoprstufhayieaaaaeeeeoouui'),
    '[^a-z0-9\s]', ' ', 'g'), '\s+', ' ', 'g'))
$$;

CREATE OR REPLACE FUNCTION app.place_canonical(p_text text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT CASE f
    WHEN 'sofia' THEN 'sofiya'
    WHEN 'st zagora' THEN 'stara zagora'
    WHEN 'v tarnovo' THEN 'veliko tarnovo'
    WHEN 'v turnovo' THEN 'veliko tarnovo'
    WHEN 'veliko turnovo' THEN 'veliko tarnovo'
    WHEN 'g oryahovitsa' THEN 'gorna oryahovitsa'
    WHEN 'gorna oriahovitsa' THEN 'gorna oryahovitsa'
    WHEN 'sv konstantin i elena' THEN 'sveti konstantin i elena'
    WHEN 'st konstantin and elena' THEN 'sveti konstantin i elena'
    WHEN 'saints constantine and helena' THEN 'sveti konstantin i elena'
    WHEN 'kazanluk' THEN 'kazanlak'
    WHEN 'shoumen' THEN 'shumen'
    WHEN 'nessebar' THEN 'nesebar'
    WHEN 'nesebur' THEN 'nesebar'
    WHEN 'opak' THEN 'opaka'
    ELSE f END
  FROM (SELECT app.place_fold(p_text) AS f) AS folded
$$;

-- The patterns run on the lower-cased name, so that they need no case-insensitive matching of
-- Cyrillic letters; only what they remove differs from the application's, never what is kept.
CREATE OR REPLACE FUNCTION app.place_key(p_name text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
SET search_path = ''
AS $$
  SELECT app.place_canonical(btrim(regexp_replace(
           regexp_replace(regexp_replace(btrim(n), '\([^)]*\)', '', 'g'), '(?:\s*-\s*|\s+)(?:град|grad)\s*$', '', 'g'),
           '^(?:(?:с|s|гр|gr)\.\s*|(?:с|s|село|selo|village|гр|gr|град|grad|city|town)\s+)', '')))
         || coalesce(' (' || app.place_canonical(substring(n FROM '\(([^)]+)\)')) || ')', '')
  FROM (SELECT translate(lower(p_name), 'АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЬЮЯЍЁ', 'абвгдежзийклмнопрстуфхцчшщъьюяѝё') AS n) AS lowered
$$;

GRANT EXECUTE ON FUNCTION app.place_fold(text), app.place_canonical(text), app.place_key(text)
  TO authenticated, service_role;
