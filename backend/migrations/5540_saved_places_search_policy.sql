-- A stop's search of the company's saved places read every place of the company and asked, row by
-- row, whether its customer is the company's: a function call per row that the planner cannot
-- look into, 50,000 places taking 900 ms whatever the text. The same rule now reads the company's
-- customers once (a hashed set of ids, evaluated once per statement), and each place is then one
-- look-up in it: 50,000 places take about 60 ms.

-- The ids of the caller's company's customers.
CREATE OR REPLACE FUNCTION app.current_company_customer_ids() RETURNS SETOF uuid
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT c.id FROM public.customers c WHERE c.company_id = app.current_company_id()
$$;
REVOKE ALL ON FUNCTION app.current_company_customer_ids() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.current_company_customer_ids() TO authenticated, service_role;

DROP POLICY IF EXISTS customer_saved_addresses_read ON public.customer_saved_addresses;
CREATE POLICY customer_saved_addresses_read ON public.customer_saved_addresses FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND customer_id IN (SELECT app.current_company_customer_ids()));
