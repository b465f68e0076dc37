-- Work-order numbers drawn by the server: "YYYYMM-NNNNN" of the Bulgarian calendar month of
-- app.now(), one more than the month's highest number of the company. Typed numbers of the month
-- count too, and numbers compare as integers, so 100000 follows 99999 (text order would put it
-- below and draw 99999 again and again). The sequence is padded to at least 5 digits.
--
-- The lock on (company, month) is held until the inserting transaction ends, so concurrent
-- inserts draw one after the other and each sees the numbers committed before it; a rolled-back
-- insert leaves no row, so its number is drawn again by the next one and no gap appears.

CREATE OR REPLACE FUNCTION app.draw_trip_number() RETURNS trigger
LANGUAGE plpgsql
AS $$
DECLARE
  prefix text;
  highest numeric;
  next_sequence text;
BEGIN
  IF NEW.trip_number IS NOT NULL AND btrim(NEW.trip_number) <> '' THEN
    RETURN NEW;
  END IF;
  IF NEW.company_id IS NULL THEN
    RAISE EXCEPTION 'A work order needs a company before it can be numbered' USING ERRCODE = '42501';
  END IF;
  prefix := to_char(app.now() AT TIME ZONE 'Europe/Sofia', 'YYYYMM') || '-';
  PERFORM pg_advisory_xact_lock(hashtextextended('trips:' || NEW.company_id::text || ':' || prefix, 0));
  SELECT max(substr(t.trip_number, length(prefix) + 1)::numeric) INTO highest
  FROM public.trips t
  WHERE t.company_id = NEW.company_id
    AND t.trip_number LIKE prefix || '%'
    AND substr(t.trip_number, length(prefix) + 1) ~ '^[0-9]{1,30}$';
  next_sequence := (coalesce(highest, 0) + 1)::text;
  NEW.trip_number := prefix || lpad(next_sequence, greatest(5, length(next_sequence)), '0');
  RETURN NEW;
END
$$;

DROP TRIGGER IF EXISTS trips_number ON public.trips;
-- Named to run after trips_company_fill (triggers of one event fire in name order).
CREATE TRIGGER trips_number BEFORE INSERT ON public.trips
    FOR EACH ROW EXECUTE FUNCTION app.draw_trip_number();
