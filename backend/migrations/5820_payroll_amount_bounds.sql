-- Amounts of payroll periods, bonuses and driver advances are finite and within a trillion: a
-- NaN, an infinity or a negative earning would turn the company's payroll totals into NaN or a
-- wrong figure for good. A trigger refuses them with 22023 on every write, the payroll and advance
-- procedures' included (they write through these tables), and check constraints hold the columns
-- to it (NOT VALID: rows stored before are left as they are, new and changed ones are checked).
-- Earnings, distances and deductions are never negative; a bonus may be (a correction). Advance
-- amounts are whole cents, so only their size is bound: at most a trillion in the currency.

CREATE OR REPLACE FUNCTION app.is_payroll_amount(value numeric, p_signed boolean) RETURNS boolean
LANGUAGE sql IMMUTABLE
SET search_path = ''
AS $$
  -- NaN sorts above every number and the infinities lie beyond the bounds: both fail.
  SELECT value IS NULL OR (value <= 1e12 AND value >= CASE WHEN p_signed THEN -1e12 ELSE 0 END)
$$;
GRANT EXECUTE ON FUNCTION app.is_payroll_amount(numeric, boolean) TO authenticated, service_role;

-- TG_ARGV: 'signed' or 'unsigned', the bound of the column's absolute value, then the columns.
CREATE OR REPLACE FUNCTION app.refuse_unsound_payroll_amounts() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  signed boolean := TG_ARGV[0] = 'signed';
  bound numeric := TG_ARGV[1]::numeric;
  amount numeric;
  i integer;
BEGIN
  FOR i IN 2 .. TG_NARGS - 1 LOOP
    EXECUTE format('SELECT ($1).%I::numeric', TG_ARGV[i]) USING NEW INTO amount;
    IF amount IS NOT NULL AND NOT (amount <= bound AND amount >= CASE WHEN signed THEN -bound ELSE 0 END) THEN
      RAISE EXCEPTION '% must be a finite amount between % and %', TG_ARGV[i],
        CASE WHEN signed THEN -bound ELSE 0 END, bound USING ERRCODE = '22023';
    END IF;
  END LOOP;
  RETURN NEW;
END
$$;

DO $$
DECLARE
  spec record;
  condition text;
BEGIN
  FOR spec IN
    SELECT * FROM (VALUES
      ('payroll_periods', 'unsigned', '1e12',
       ARRAY['total_distance', 'day_earnings', 'base_earnings', 'deductions', 'total_earnings']),
      ('payroll_periods', 'signed', '1e12', ARRAY['bonus_earnings']),
      ('trip_bonuses', 'signed', '1e12', ARRAY['amount']),
      ('driver_advances', 'unsigned', '1e14', ARRAY['amount_cents']),
      ('driver_advance_installments', 'unsigned', '1e14', ARRAY['amount_cents']),
      ('driver_advance_deductions', 'unsigned', '1e14', ARRAY['amount_cents']),
      ('driver_advance_allocations', 'unsigned', '1e14', ARRAY['amount_cents'])
    ) AS s(tbl, sign, bound, cols)
  LOOP
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON public.%I', 'payroll_amounts_sound_' || spec.sign, spec.tbl);
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE ON public.%I '
                   'FOR EACH ROW EXECUTE FUNCTION app.refuse_unsound_payroll_amounts(%L, %L, %s)',
                   'payroll_amounts_sound_' || spec.sign, spec.tbl, spec.sign, spec.bound,
                   (SELECT string_agg(quote_literal(c), ', ') FROM unnest(spec.cols) AS c));
    SELECT string_agg(format('app.is_payroll_amount(%I::numeric / %s, %L)', c, spec.bound::numeric / 1e12,
                             spec.sign = 'signed'), ' AND ')
      INTO condition FROM unnest(spec.cols) AS c;
    IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = spec.tbl || '_amounts_sound_' || spec.sign) THEN
      EXECUTE format('ALTER TABLE public.%I ADD CONSTRAINT %I CHECK (%s) NOT VALID',
                     spec.tbl, spec.tbl || '_amounts_sound_' || spec.sign, condition);
    END IF;
  END LOOP;
END
$$;
